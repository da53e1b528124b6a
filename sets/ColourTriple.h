// A colour as three ints, as set files and owners write it.
#pragma once

struct ColourTriple
{
    int red = 0;
    int green = 0;
    int blue = 0;
};
