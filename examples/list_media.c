/* SPDX-License-Identifier: Apache-2.0 */
/* list_media.c: the C interface from plain C. Starts the library on the reference host, converts a timecode
 * both ways and a path to its URL, then lists a directory with each entry's kind and size, and stops.
 *
 * Usage: list_media_c [ROOT [DIR]]. ROOT is in the Windows form (C:\media), or on Linux a native path
 * (/srv/media); the default ".\" is the current directory. Any C compiler, linked with ZAVUtilLib alone. */
#include "ZAVUtilLibC.h"

#include <stdio.h>
#include <string.h>

/* Prints the failure of `what` with the result code's name; returns 1 for main's status. */
static int failed(const char* what, int32_t code) {
    const char* name = zav_result_name(code);
    printf("list_media_c: %s: %s\n", what, name != NULL ? name : "a host's failure");
    return 1;
}

int main(int argc, char** argv) {
    const char* root = argc > 1 ? argv[1] : ".\\";
    const char* dir = argc > 2 ? argv[2] : NULL;
    char label[ZAV_TIMECODE_SIZE];
    char url[512];
    uint32_t frames = 0;
    zav_volume* volume = NULL;
    zav_listing* listing = NULL;
    zav_entry batch[16];
    size_t first = 0;
    size_t written = 0;
    size_t i;
    int32_t code;

    /* Conversions both ways: 00:10:00;00 at 29.97 drop frame is frame 17982. */
    if ((code = zav_frames_from_label("00:10:00;00", 30, -1, &frames)) < 0 ||
        (code = zav_frames_to_timecode(frames, 30, 1, label, sizeof label)) < 0) {
        return failed("timecode", code);
    }
    printf("timecode 00:10:00;00 = frame %u = %s\n", (unsigned)frames, label);

    if ((code = zav_start(NULL)) < 0) { /* the log in TEMP, else the current directory */
        return failed("start", code);
    }
    if ((code = zav_url_from_path("C:\\media\\clip 01.mxf", url, sizeof url, NULL)) < 0) {
        zav_stop();
        return failed("url", code);
    }
    printf("url %s\n", url);

    /* One call takes the whole listing; the entries come out in batches, each name owned by the listing. */
    if ((code = zav_volume_open(root, &volume)) < 0 || (dir != NULL && (code = zav_volume_change_dir(volume, dir)) < 0) ||
        (code = zav_volume_list(volume, "*", ZAV_LIST_DETAILS, &listing)) < 0) {
        zav_volume_close(volume);
        zav_stop();
        return failed(dir != NULL ? dir : root, code);
    }
    batch[0].struct_size = sizeof batch[0];
    while (zav_listing_entries(listing, first, batch, 16, &written) == ZAV_RESULT_OK && written > 0) {
        for (i = 0; i < written; ++i) {
            printf("%s %llu %s\n", batch[i].kind == ZAV_ENTRY_DIRECTORY ? "dir " : "file",
                   (unsigned long long)batch[i].size, batch[i].name);
        }
        first += written;
    }
    printf("%u entries\n", (unsigned)first);
    zav_listing_free(listing);
    zav_volume_close(volume);
    zav_stop();
    return 0;
}
