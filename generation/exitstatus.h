#ifndef EXITSTATUS_H
#define EXITSTATUS_H

// Exit status of a non-interactive run (the console program, and the
// desktop program's -g job): what failed first.
namespace ExitStatus {

enum Code {
    NoError = 0,
    SaveFailed = 1,
    NoProject = 2,      // a project (or another file) option lacks its file
    OpenFailed = 3,
    ParameterError = 4,
    ImportFailed = 5,
    ModifierFailed = 6,
    CheckFailed = 7,
    FolderNotWritable = 8,
    GenerationFailed = 9
};

// The status for a generation run's result (0, 2, 3 or 4).
inline Code forRunResult(int result)
{
    switch (result) {
    case 0: return NoError;
    case 2: return CheckFailed;
    case 3: return FolderNotWritable;
    case 4: return GenerationFailed;
    default: return GenerationFailed;
    }
}

} // namespace ExitStatus

#endif // EXITSTATUS_H
