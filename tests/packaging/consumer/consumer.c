/* An outside program using libKorvel.so through its installed header only: one handle for the
 * main camera, created and destroyed. */
#include <stdio.h>

#include "Korvel.h"

int main(void) {
    KorvelInitInfo init = {0};
    init.cameraType = 999;
    init.rawWidth = 4000;
    init.rawHeight = 3000;
    KorvelHandle handle = NULL;
    const KorvelResult created = KorvelCreate(&handle, &init);
    if (created != 0 || handle == NULL) {
        fprintf(stderr, "consumer: KorvelCreate returned %u\n", (unsigned)created);
        return 1;
    }
    const KorvelResult destroyed = KorvelDestroy(&handle);
    if (destroyed != 0 || handle != NULL) {
        fprintf(stderr, "consumer: KorvelDestroy returned %u\n", (unsigned)destroyed);
        return 1;
    }
    printf("consumer: created and destroyed a handle\n");
    return 0;
}
