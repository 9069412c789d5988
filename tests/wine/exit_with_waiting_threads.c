/* SPDX-License-Identifier: Apache-2.0 */
/* Threads wait on the main thread's handle, as GoogleTest's watcher of thread-local values does, while the
   main thread returns from main: nothing but Win32 and the C runtime. Under wine 8 (32-bit) the process now
   and then dies of SIGSEGV in wine's own code as it exits. */
#include <stdio.h>
#include <windows.h>
static DWORD WINAPI watch(LPVOID handle) {
    WaitForSingleObject((HANDLE)handle, INFINITE);
    return 0;
}
int main(void) {
    for (int i = 0; i < 16; ++i) {
        HANDLE self = NULL;
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        HANDLE watcher = CreateThread(NULL, 0, watch, self, 0, NULL);
        CloseHandle(watcher);
    }
    printf("ok\n");
    return 0;
}
