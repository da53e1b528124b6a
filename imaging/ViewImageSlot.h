// The image slot through which an opener hands a picture to the view it opens.
#pragma once
#include "imaging/ImageHandle.h"

// The float RGB image an opener leaves for the view it creates next. Whoever
// takes the image out resets the slot, so no reader can reach a freed bitmap.
inline ImagePtr g_viewImage;
