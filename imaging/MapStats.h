// Statistics of a loaded map image, as the map records keep them.
#pragma once

// In the order the image loader fills them.
struct MapStats
{
    float redShare = 0.0f;
    float blueShare = 0.0f;
    float greenShare = 0.0f;
    float mean = 0.0f;
    float maximum = 0.0f;
    float minimum = 0.0f;
    float mean2 = 0.0f;  // the mean once more
    double peakU = 0.0;  // brightest pixel: position and colour shares
    double peakV = 0.0;
    double peakRed = 0.0;
    double peakGreen = 0.0;
    double peakBlue = 0.0;
};
