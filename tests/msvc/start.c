/* SPDX-License-Identifier: Apache-2.0 */
/* The program's entry point without a C runtime's start-up code: the arguments from msvcrt.dll, then main,
 * then the process's exit with main's status. */
typedef struct {
    int newmode;
} zav_startup_info;

__declspec(dllimport) int __cdecl __getmainargs(int* argc, char*** argv, char*** env, int wildcard,
                                                zav_startup_info* info);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int status);

int main(int argc, char** argv);

int _fltused = 0; /* the linker's marker that floating point is used; no code here needs more */

void __cdecl mainCRTStartup(void) {
    int argc = 0;
    char** argv = 0;
    char** env = 0;
    zav_startup_info info = {0};
    __getmainargs(&argc, &argv, &env, 0, &info);
    ExitProcess((unsigned int)main(argc, argv));
}
