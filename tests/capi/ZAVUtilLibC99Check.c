/* SPDX-License-Identifier: Apache-2.0 */
/* The C interface from a C99 program: the header compiles as strict C, and a timecode, a URL and a listing
 * go through the shared library. Exits 0 when every answer is the expected one. */
#include "QRXHostC.h"
#include "ZAVUtilLibC.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;

static void expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

int main(void) {
    char label[ZAV_TIMECODE_SIZE];
    char url[64];
    uint32_t count = 0;
    zav_volume* volume = NULL;
    zav_listing* listing = NULL;
    zav_entry entries[4];
    size_t written = 0;
    size_t total = 0;

    expect(zav_timecode_to_frames(0, 10, 0, 0, 30, 1, &count) == ZAV_RESULT_OK && count == 17982, "timecode");
    expect(zav_frames_to_timecode(17982, 30, 1, label, sizeof label) == ZAV_RESULT_OK &&
               strcmp(label, "00:10:00;00") == 0,
           "label");
    expect(strcmp(zav_result_name(ZAV_RESULT_DIRNOTFOUND), "ZAV_E_DIRNOTFOUND") == 0, "result name");
    expect(zav_start(NULL) == ZAV_RESULT_OK, "start");
    expect(zav_url_from_path("C:\\a b", url, sizeof url, NULL) == ZAV_RESULT_OK &&
               strcmp(url, "file:///C%3A/a%20b") == 0,
           "url");
    /* The current directory's listing: any content, read in batches of four. */
    expect(zav_volume_open(".\\", &volume) == ZAV_RESULT_OK, "volume");
    expect(zav_volume_list(volume, "*", ZAV_LIST_DETAILS, &listing) == ZAV_RESULT_OK, "listing");
    entries[0].struct_size = sizeof entries[0];
    while (zav_listing_entries(listing, total, entries, 4, &written) == ZAV_RESULT_OK && written > 0) {
        total += written;
    }
    expect(zav_listing_count(listing, &written) == ZAV_RESULT_OK && written == total, "entries");
    zav_listing_free(listing);
    zav_volume_close(volume);
    zav_stop();
    expect(qrx_host_live_objects() == 0, "no live host object");
    return failures == 0 ? 0 : 1;
}
