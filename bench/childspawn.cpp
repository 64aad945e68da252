// Starts one program for a benchmark from a process of its own that holds
// next to nothing, and reports the program's own figures: its exit code,
// CPU time (user + system), peak resident memory and wall time. The
// benchmarks run their children through it because a child forked from a
// benchmark inherits the benchmark's resident memory as its high-water
// mark, which wait4 would report as the child's peak.
//   bench_childspawn <folder> <program> [arguments...]
// The program runs in folder with its output thrown away; the figures go
// to standard output as one line:
//   <exit code, -1 when killed> <CPU ms> <peak KiB> <wall ms>

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 127;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid < 0)
        return 127;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (chdir(argv[1]) != 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
            _exit(127);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 127;
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double wallMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("%d %.3f %ld %.3f\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, cpuMs, usage.ru_maxrss, wallMs);
    return 0;
}
