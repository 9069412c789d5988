/* SPDX-License-Identifier: Apache-2.0 */
/* ctypes_load.c: loads ZAVUtilLib.dll as Python's ctypes loads a DLL on Windows, for a check of the Python
 * package against the Windows ZIP where no Windows Python is at hand. A program of the MSVC ABI without
 * mingw's runtime, as the Pythons that applications embed are built.
 *
 * ctypes.CDLL(name) calls LoadLibraryExW with LOAD_LIBRARY_SEARCH_DEFAULT_DIRS, and for a name holding a
 * slash with the full path (GetFullPathNameW) and LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR besides; the directories
 * of os.add_dll_directory are AddDllDirectory's. So:
 *
 *   ctypes_load path FILE NAME...   loads FILE by its full path (the package's places beside it)
 *   ctypes_load dir DIR NAME...     adds DIR, then loads the bare name (os.add_dll_directory(DIR))
 *
 * Each NAME (the C functions that the package declares) must be exported; then the library is started and
 * called through the addresses found, as the package calls it, and stopped. Exit status 0 when all holds. */
#include "ZAVUtilLibC.h"

#include <stdio.h>
#include <string.h>

typedef void* zav_module;
typedef unsigned short zav_wchar;

#define ZAV_WINAPI __stdcall
__declspec(dllimport) zav_module ZAV_WINAPI LoadLibraryExW(const zav_wchar* name, void* file, unsigned long flags);
__declspec(dllimport) void* ZAV_WINAPI AddDllDirectory(const zav_wchar* directory);
__declspec(dllimport) void* ZAV_WINAPI GetProcAddress(zav_module module, const char* name);
__declspec(dllimport) int ZAV_WINAPI FreeLibrary(zav_module module);
__declspec(dllimport) unsigned long ZAV_WINAPI GetLastError(void);
__declspec(dllimport) unsigned long ZAV_WINAPI GetFullPathNameW(const zav_wchar* name, unsigned long size,
                                                                zav_wchar* full, zav_wchar** file_part);
__declspec(dllimport) int ZAV_WINAPI MultiByteToWideChar(unsigned int code_page, unsigned long flags,
                                                         const char* text, int size, zav_wchar* wide,
                                                         int wide_size);

#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100UL
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000UL
#define CP_ACP 0U
#define PATH_UNITS 1024

/* An address found by name, typed as the header declares the function. */
#define FIND(module, function) ((__typeof__(&function))GetProcAddress(module, #function))

static int fail(const char* what) {
    printf("ctypes_load: %s (error %lu)\n", what, GetLastError());
    return 1;
}

int main(int argc, char** argv) {
    static zav_wchar given[PATH_UNITS]; /* static: a frame this large would need the runtime's stack probe */
    static zav_wchar full[PATH_UNITS];
    zav_module module;
    uint32_t frames = 0;
    char url[256];
    int missing = 0;
    int i;

    if (argc < 3 || (strcmp(argv[1], "path") != 0 && strcmp(argv[1], "dir") != 0)) {
        printf("usage: ctypes_load path FILE NAME... | ctypes_load dir DIR NAME...\n");
        return 2;
    }
    if (MultiByteToWideChar(CP_ACP, 0, argv[2], -1, given, PATH_UNITS) == 0) {
        return fail("the path cannot be read");
    }
    if (strcmp(argv[1], "path") == 0) {
        unsigned long units = GetFullPathNameW(given, PATH_UNITS, full, NULL);
        if (units == 0 || units >= PATH_UNITS) {
            return fail("the full path cannot be made");
        }
        module = LoadLibraryExW(full, NULL, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
    } else {
        static const zav_wchar bare[] = {'Z', 'A', 'V', 'U', 't', 'i', 'l', 'L', 'i', 'b', '.', 'd', 'l', 'l', 0};
        if (AddDllDirectory(given) == NULL) {
            return fail("the directory cannot be added");
        }
        module = LoadLibraryExW(bare, NULL, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    }
    if (module == NULL) {
        return fail("ZAVUtilLib.dll cannot be loaded");
    }
    for (i = 3; i < argc; ++i) {
        if (GetProcAddress(module, argv[i]) == NULL) {
            printf("ctypes_load: %s is not exported\n", argv[i]);
            missing = 1;
        }
    }
    if (missing) {
        FreeLibrary(module);
        return 1;
    }
    printf("exports %d found\n", argc - 3);
    {
        /* The calls through the found addresses: the ABI as ctypes sees it (cdecl, the header's types). */
        const char* version = FIND(module, zav_version)();
        int32_t started = FIND(module, zav_start)(NULL);
        int32_t code = FIND(module, zav_frames_from_label)("00:10:00;00", 30, -1, &frames);
        int32_t url_code = started < 0 ? started : FIND(module, zav_url_from_path)("C:\\media\\clip 01.mxf", url,
                                                                                    sizeof url, NULL);
        if (started >= 0) {
            FIND(module, zav_stop)();
        }
        if (version == NULL || started < 0 || code < 0 || url_code < 0) {
            printf("ctypes_load: calls failed: start %ld, timecode %ld, url %ld\n", (long)started, (long)code,
                   (long)url_code);
            FreeLibrary(module);
            return 1;
        }
        printf("version %s\n", version);
        printf("timecode 00:10:00;00 = frame %u\n", (unsigned)frames);
        printf("url %s\n", url);
    }
    FreeLibrary(module);
    return 0;
}
