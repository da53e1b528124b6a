// LoadImageFile in a child process with a time limit, so that a load that
// never ends fails its test instead of stalling the suite.
#pragma once
#include "imaging/ImageProblem.h"

#include <string>

namespace testfiles {

struct ChildLoad
{
    bool ended = false;   // within the time limit
    bool loaded = false;  // an image came back
    ImageProblem problem = ImageProblem::kNone;
    double seconds = 0.0;
    long long peakBytes = 0;  // the child's largest resident size
};

// Runs this test binary again to load `path` and waits at most `limit`
// seconds for it; a child still reading then is killed.
ChildLoad LoadInChild(const std::string& path, double limit);

} // namespace testfiles
