// Why an image file was not read or not written: one reason per refusal, told
// to the user after the message of the window that asked.
#pragma once

enum class ImageProblem
{
    kNone,            // read or written
    kNotOpened,       // missing, or the program may not open it
    kNotRegularFile,  // a folder, a device or a pipe
    kUnknownFormat,   // a format the program does not read (or write)
    kDataMissing,     // the file ends before its data does
    kDamaged,         // the data is there but wrong
    kTooLarge,        // more pixels than the program takes
    kNotWritten,      // the write failed, the system told no reason below
    kNoSpace,         // the write failed: no space left on the disk
    kNoPermission,    // the write failed: no permission to write there
    kReadOnlyDisk,    // the write failed: the disk is read-only
    kFolderInTheWay,  // the write failed: a folder has the file's name
};

// Why a write failed, from the system's error (errno) of its failed step:
// kNoSpace, kNoPermission, kReadOnlyDisk, kFolderInTheWay, else kNotWritten.
ImageProblem WriteProblem(int error);

// The reason as a short clause ("data missing (the file ends early)"); empty
// for kNone.
const char* ImageProblemText(ImageProblem problem);

// `message` without its final full stop, then ": ", the reason and the full
// stop again: "The image\n...\ncannot be read: damaged data." A message for
// kNone comes back as it is.
template <class Text>
Text WithImageProblem(const Text& message, ImageProblem problem)
{
    if (problem == ImageProblem::kNone) return message;
    Text out = message;
    if (!out.empty() && out[out.size() - 1] == '.') out.erase(out.size() - 1);
    return out + ": " + ImageProblemText(problem) + ".";
}

// `message` with the reason of a failed write appended as WithImageProblem
// does, when the system told one (`error`, errno: WriteProblem); as it is
// otherwise.
template <class Text>
Text WithWriteError(const Text& message, int error)
{
    const ImageProblem problem = WriteProblem(error);
    return problem == ImageProblem::kNotWritten ? message : WithImageProblem(message, problem);
}
