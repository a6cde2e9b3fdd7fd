#include "foundation/Uuid.h"
#include "tests/platform/ForkedChild.h"

#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

int versionOf(const Uuid &uuid) { return uuid.bytes()[6] >> 4; }
int variantBitsOf(const Uuid &uuid) { return uuid.bytes()[8] >> 6; }

TEST(Uuid, RandomHasVersionFourStandardVariantAndDiffers) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const Uuid uuid = Uuid::random();
        EXPECT_EQ(versionOf(uuid), 4);
        EXPECT_EQ(variantBitsOf(uuid), 0b10);
        EXPECT_TRUE(seen.insert(uuid).second) << uuid.text();
    }
}

// Makes the listed system calls fail with ENOSYS in this process from now on, as a kernel
// without them or a sandbox that refuses them would; false where the filter cannot be set.
bool refuseSystemCalls(std::initializer_list<long> calls) {
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

#if defined(__x86_64__)
// An exit status of the child apart from the 2 of a body that throws.
constexpr int cannotFilter = 5;

TEST(Uuid, RandomFallsBackToTheRandomDeviceAndFailsLoudlyWithoutIt) {
    // Without getrandom the bytes come from /dev/urandom, still distinct version 4 UUIDs.
    const int fallback = platform::exitStatusOf(platform::inChild([] {
        if (!refuseSystemCalls({SYS_getrandom})) {
            return cannotFilter;
        }
        std::set<Uuid> seen;
        for (int i = 0; i < 100; ++i) {
            const Uuid uuid = Uuid::random();
            if (versionOf(uuid) != 4 || variantBitsOf(uuid) != 0b10 || !seen.insert(uuid).second) {
                return 1;
            }
        }
        return 0;
    }));
    if (fallback == cannotFilter) {
        GTEST_SKIP() << "this machine does not let a process filter its own system calls";
    }
    EXPECT_EQ(fallback, 0);
    // Without either there is no UUID, and no made-up one.
    EXPECT_EQ(platform::exitStatusOf(platform::inChild([] {
                  if (!refuseSystemCalls({SYS_getrandom, SYS_open, SYS_openat})) {
                      return cannotFilter;
                  }
                  try {
                      (void)Uuid::random();
                      return 1;
                  } catch (const std::system_error &error) {
                      return error.code().value() == ENOSYS ? 0 : 3;
                  }
              })),
              0);
}
#endif

TEST(Uuid, TextIsUpperCaseHyphenatedAndParsesBack) {
    const Uuid uuid(Uuid::ByteArray{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc,
                                    0xba, 0x98, 0x76, 0x54, 0x32, 0x10});
    EXPECT_EQ(uuid.text(), "01234567-89AB-CDEF-FEDC-BA9876543210");
    EXPECT_EQ(Uuid().text(), "00000000-0000-0000-0000-000000000000");
    for (std::string_view text :
         {"01234567-89AB-CDEF-FEDC-BA9876543210", "01234567-89ab-cdef-fedc-ba9876543210",
          "01234567-89aB-CdEf-FEDC-ba9876543210"}) {
        EXPECT_EQ(Uuid::parse(text), uuid) << text;
    }
    for (int i = 0; i < 100; ++i) {
        const Uuid random = Uuid::random();
        EXPECT_EQ(Uuid::parse(random.text()), random);
    }
}

TEST(Uuid, ParseRefusesOtherShapes) {
    const std::string_view refused[] = {
        "",
        "01234567-89AB-CDEF-FEDC-BA987654321",   // 35 characters
        "01234567-89AB-CDEF-FEDC-BA98765432100", // 37 characters
        "0123456789ABCDEFFEDCBA9876543210",      // no hyphens
        "{01234567-89AB-CDEF-FEDC-BA9876543210}",
        "0123456-789AB-CDEF-FEDC-BA9876543210", // hyphen moved
        "01234567-89AB-CDEF-FEDC-BA987654321G", // not hexadecimal
        "01234567-89AB-CDEF-FEDC+BA9876543210",
        "01234567-89AB-CDEF-FEDC-BA98765432 0",
        "+1234567-89AB-CDEF-FEDC-BA9876543210",    // a sign a number parser might take
        "01234567-89AB-CDEF-FEDC-0x9876543210",    // a prefix a number parser might take
        "01234567-89AB-CDEF-FEDC-BA987654321\xc3", // non-ASCII byte
        std::string_view("01234567-89AB-CDEF-FEDC-BA987654321\0", 36),
    };
    for (std::string_view text : refused) {
        EXPECT_FALSE(Uuid::parse(text).has_value()) << text;
    }
}

TEST(Uuid, OrderAndHashFollowTheBytes) {
    const Uuid low = *Uuid::parse("00000000-0000-0000-0000-0000000000FF");
    const Uuid high = *Uuid::parse("00000000-0000-0000-0000-000000000100");
    const Uuid first = *Uuid::parse("FF000000-0000-0000-0000-000000000000");
    EXPECT_LT(low, high);
    EXPECT_LT(high, first);
    EXPECT_LT(Uuid(), low);
    EXPECT_EQ(low, *Uuid::parse("00000000-0000-0000-0000-0000000000ff"));
    EXPECT_EQ(std::hash<Uuid>{}(low), std::hash<Uuid>{}(*Uuid::parse(low.text())));
    // Text order of the upper-case form equals byte order, so sorted identifiers read sorted.
    std::set<Uuid> uuids;
    std::set<std::string> texts;
    for (int i = 0; i < 200; ++i) {
        const Uuid uuid = Uuid::random();
        uuids.insert(uuid);
        texts.insert(uuid.text());
    }
    auto text = texts.begin();
    for (const Uuid &uuid : uuids) {
        EXPECT_EQ(uuid.text(), *text++);
    }
}

TEST(Uuid, NameBasedMatchesIndependentVectors) {
    // Each expected value comes from this one-liner, with PARTS replaced by the parts:
    // python3 -c "import hashlib,struct;b=b'moorlane-tabs-v4\0'+b''.join(struct.pack('>Q',len(p))+p
    //   for p in [s.encode() for s in (PARTS,)]);d=bytearray(hashlib.sha256(b).digest()[:16]);
    //   d[6]=d[6]&15|128;d[8]=d[8]&63|128;print(d.hex().upper())"
    struct Case {
        std::initializer_list<std::string_view> parts;
        std::string_view expected;
    };
    const Case cases[] = {
        // PARTS = 'file:///tmp/settings.json','decode:docks[0]'
        {{"file:///tmp/settings.json", "decode:docks[0]"}, "5EBC8D8C-6E3E-802A-9099-0D484403C747"},
        // PARTS = '/home/zo\u00eb/\u00dcn\u00efcode \u8a2d\u5b9a.json',''
        {{"/home/zo\xc3\xab/\xc3\x9cn\xc3\xaf"
          "code \xe8\xa8\xad\xe5\xae\x9a.json",
          ""},
         "B4B807ED-35B1-8D1B-AE95-B72522CF4EF7"},
        // PARTS = '/tmp/a','bc' and '/tmp/ab','c': the length prefixes tell them apart.
        {{"/tmp/a", "bc"}, "BEE43433-E6ED-86C1-B0B0-5F81A3D8CAC4"},
        {{"/tmp/ab", "c"}, "2FA6C162-1444-8772-93AE-0B604E2D4A89"},
        // No parts: python3 -c "import hashlib;d=bytearray(hashlib.sha256(b'moorlane-tabs-v4\0')
        //   .digest()[:16]);d[6]=d[6]&15|128;d[8]=d[8]&63|128;print(d.hex().upper())"
        {{}, "22CBD656-15B1-8F56-ACD2-E2890B770B50"},
    };
    for (const auto &c : cases) {
        const Uuid uuid = Uuid::nameBased("moorlane-tabs-v4", c.parts);
        EXPECT_EQ(uuid.text(), c.expected);
        EXPECT_EQ(versionOf(uuid), 8);
        EXPECT_EQ(variantBitsOf(uuid), 0b10);
    }
    // Another namespace text gives another identifier for the same parts.
    EXPECT_NE(
        Uuid::nameBased("moorlane-tabs-v5", {"file:///tmp/settings.json", "decode:docks[0]"}),
        Uuid::nameBased("moorlane-tabs-v4", {"file:///tmp/settings.json", "decode:docks[0]"}));
}

TEST(Uuid, HashedMatchesIndependentlyComputedValues) {
    // Computed apart from this code with Python 3:
    //   M=2**64-1; P=0x100000001b3
    //   def u(t):
    //     a=0xcbf29ce484222325; b=0x6c62272e07bb0142
    //     for x in t.encode(): a=((a^x)*P)&M
    //     for x in t.encode(): b=((b^x)*P)&M; b=((b<<7)|(b>>57))&M
    //     d=bytearray(a.to_bytes(8,'big')+b.to_bytes(8,'big'))
    //     d[6]=d[6]&15|128; d[8]=d[8]&63|128; return d.hex().upper()
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"moorlane.macos-dock|", "C3378015-8C33-8991-A43D-55D6A2A0CD5C"},
        {"moorlane.macos-dock|app|com.apple.Safari|/Applications/Safari.app|#0",
         "074E84B7-D884-882A-8363-FDE31FB45F3E"},
        // Only the occurrence number differs, and so does the identifier.
        {"moorlane.macos-dock|app|com.apple.Safari|/Applications/Safari.app|#1",
         "074E85B7-D884-89DD-8364-7DE31FB538BE"},
        {"moorlane.macos-dock|spacer|||small#0", "CC3162A7-576E-8F45-9CD1-B42A7ECBBC2E"},
        {"moorlane.macos-dock|folder||/Users/a/Downloads|#0/app||/x|#0",
         "F533542E-997D-8403-8CF4-EDEB97AEE1E2"},
        // Bytes above 127 are hashed as unsigned values: 'Caf\u00e9' in UTF-8.
        {"moorlane.macos-dock|app||/Applications/Caf\xc3\xa9.app|#0",
         "C3D2AD8B-5334-8F49-A6BA-EEF3261DF24C"},
    };
    for (const Case &c : cases) {
        const Uuid uuid = Uuid::hashed(c.text);
        EXPECT_EQ(uuid.text(), c.expected) << c.text;
        EXPECT_EQ(versionOf(uuid), 8);
        EXPECT_EQ(variantBitsOf(uuid), 0b10);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane
