/* The update plug-in's C interface: the only file of the plug-in the application includes.
 *
 * An object runtime in miniature. The plug-in file exports two entry points: one takes the
 * application's runtime table, the other gives the record of a class by name (the plug-in's
 * Info names "WendrelMain" as its principal class). A class record makes and releases instances
 * and gives the method of a selector name, which the caller casts to the C type of that
 * selector below.
 *
 *     wendrel_install_runtime(&runtime);
 *     const WendrelClass *main = wendrel_class("WendrelMain");
 *     WendrelObject plugin = main->make();
 *     ((WendrelDescribeMethod)main->method("describe"))(plugin, block);
 *
 * Texts cross as UTF-8 pointer and length, borrowed for the call. A block is a context with
 * `call` and `release`: the plug-in releases every block it is given exactly once, after its
 * last call. What crosses: JSON texts, the Booleans of the two configuration selectors and the
 * integer of `abiVersion`. */
#ifndef WENDREL_ABI_H
#define WENDREL_ABI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WENDREL_RUNTIME_VERSION 1

typedef struct WendrelTextBlock {
    void *context;
    void (*call)(void *context, const char *text, size_t length);
    void (*release)(void *context);
} WendrelTextBlock;

/* What the application gives the plug-in, before any instance is made. */
typedef struct WendrelRuntime {
    uint32_t version; /* WENDREL_RUNTIME_VERSION */
    void *context;
    /* Runs work(argument) later on the main queue, never inside the call; any thread. */
    void (*postToMain)(void *context, void (*work)(void *argument), void *argument);
    bool (*isMainThread)(void *context);
    /* The running system's version. */
    void (*systemVersion)(void *context, int64_t *major, int64_t *minor, int64_t *patch);
} WendrelRuntime;

typedef struct WendrelInstance *WendrelObject;
typedef void (*WendrelMethod)(void);

typedef struct WendrelClass {
    const char *name;
    /* Nearest first, ending with "NSObject", then NULL. */
    const char *const *superclasses;
    /* Alloc and init; NULL before a runtime is installed. */
    WendrelObject (*make)(void);
    void (*release)(WendrelObject object);
    /* The method of a selector name, or NULL. */
    WendrelMethod (*method)(const char *selector);
} WendrelClass;

/* The C types of the selectors. */
typedef int64_t (*WendrelAbiVersionMethod)(WendrelObject self);                     /* abiVersion */
typedef void (*WendrelDescribeMethod)(WendrelObject self, WendrelTextBlock result); /* describe */
/* checkWithRequest:completion: */
typedef void (*WendrelCheckMethod)(WendrelObject self, const char *request, size_t length,
                                   WendrelTextBlock completion);
typedef void (*WendrelActionMethod)(WendrelObject self); /* installUpdates */
/* installUpdatesWithCompletion:, observePendingUpdate: */
typedef void (*WendrelBlockMethod)(WendrelObject self, WendrelTextBlock block);
/* configureAutomaticChecks:, configureAutomaticUpdates: */
typedef void (*WendrelSwitchMethod)(WendrelObject self, bool on);

/* 0 when taken; -1 for a table of another version or with a missing function. */
int wendrel_install_runtime(const WendrelRuntime *runtime);
/* The class record of that name, or NULL. */
const WendrelClass *wendrel_class(const char *name);

#ifdef __cplusplus
}
#endif

#endif
