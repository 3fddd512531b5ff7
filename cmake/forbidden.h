// Force-included into the engine floors: the C library's file, clock, environment, random,
// console and process functions, and the standard library's file-system operations, are compile
// errors there, since the engine must ask its Host for them. The standard headers that mention
// these names are read first, so only our own code is held to it.
#pragma once

#include "standard_headers.h"
// From here on the C library's own forbidden headers stop the build (cmake/Floors.cmake).
#define TWD3_STANDARD_HEADERS_READ 1

// Files: through GameFolder.
#pragma GCC poison fopen freopen fdopen tmpfile opendir fread fwrite fgets fgetc fputc fputs
#pragma GCC poison fscanf fflush fclose unlink remove rename mkdir rmdir creat tmpnam mkstemp
#pragma GCC poison remove_all copy_file create_directory create_directories temp_directory_path
#pragma GCC poison current_path directory_iterator recursive_directory_iterator file_size
#pragma GCC poison resize_file last_write_time permissions
// The clock: through HostClock.
#pragma GCC poison clock_gettime gettimeofday localtime gmtime mktime
#define time(t) TWD3_FORBIDDEN_time_ask_the_HostClock(t)
// The environment, other programs and the process itself: only the host starts, ends and signals.
#pragma GCC poison getenv secure_getenv setenv unsetenv putenv system popen
#pragma GCC poison exit _Exit quick_exit atexit at_quick_exit fork vfork execv execve execvp
#pragma GCC poison execl execlp kill raise dlopen dlsym socket
// POSIX, which the standard headers read themselves (libstdc++'s <atomic> reads <unistd.h>):
// descriptors, folders, sleeping and the process, all the host's.
#pragma GCC poison pread pwrite lseek dup2 fcntl openat syscall faccessat chdir fchdir getcwd
#pragma GCC poison symlink readlink ftruncate fsync fdatasync usleep nanosleep getpid getppid
#pragma GCC poison isatty
// Random numbers: ScriptRandom, seeded by the host, so that routes replay.
#pragma GCC poison rand srand
// The console: the engine speaks through its window's boxes and its host's warnings.
#pragma GCC poison printf puts putchar perror fprintf vprintf vfprintf scanf

// The POSIX calls whose names are common words (a local, a member, a lambda may be called so) are
// not poisoned but deleted in our namespace, so that a call reaches no C library function.
#ifdef __cplusplus
#define TWD3_DELETED(name)          \
  template <typename... AskTheHost> \
  void name(AskTheHost&&...) = delete;
namespace twd3 {
TWD3_DELETED(read)
TWD3_DELETED(write)
TWD3_DELETED(close)
TWD3_DELETED(access)
TWD3_DELETED(link)
TWD3_DELETED(truncate)
TWD3_DELETED(sync)
TWD3_DELETED(pipe)
TWD3_DELETED(dup)
TWD3_DELETED(sleep)
TWD3_DELETED(pause)
TWD3_DELETED(alarm)
}  // namespace twd3
#undef TWD3_DELETED
#endif
