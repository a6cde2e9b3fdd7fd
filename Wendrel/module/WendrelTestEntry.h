/* The one more entry point of the plug-in's test variant, which only the test tree builds: the
 * key the manifest must be signed with, the test server's route and authority, and shorter
 * time-outs. The release plug-in has no such entry point, so nothing outside the application's
 * Info chooses its host, key, trusted certificates or route. */
#ifndef WENDREL_TEST_ENTRY_H
#define WENDREL_TEST_ENTRY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WendrelTestSettings {
    /* Base64 of a 32-byte Ed25519 public key; NULL keeps the built-in one. */
    const char *publicKey;
    /* Every connection goes to 127.0.0.1 at `port`, trusting only `caFile`; NULL: none. */
    const char *caFile;
    uint16_t port;
    /* Seconds; 0 keeps 15. */
    double timeout;
} WendrelTestSettings;

void wendrel_test_configure(const WendrelTestSettings *settings);

#ifdef __cplusplus
}
#endif

#endif
