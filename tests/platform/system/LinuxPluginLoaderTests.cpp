/*
 * Loads real test libraries from a temporary folder and checks which files LinuxPluginLoader
 * accepts, what it says when it refuses one, and which descriptors it keeps open. Most tests copy
 * a built library, change its mode, owner, place or bytes, and pass the path to load or loadBelow.
 * An accepted plug-in is then asked for symbols and, where needed, its entry point is called to
 * show which library it is. Two libraries are used because one is unmapped on release while the
 * other stays mapped for the life of the process, which changes what the loader must hold.
 */
#include "platform/linux/LinuxPluginLoader.h"
#include "tests/platform/BuiltBeside.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Answer = int (*)();

// The loader is declared after the folder, so it is destroyed first, while the folder object still
// exists.
class LinuxPluginLoaderTest : public ::testing::Test {
  protected:
    // A copy of the built library at the name, with the mode.
    Path copyOf(const char *built, const std::string &name, mode_t mode = 0644) const {
        const Path file = temp / name;
        std::filesystem::copy_file(moorlane::testing::builtBeside(built), file);
        // The mode is set after copying because copy_file takes over the permissions of the built
        // library. chmod is not narrowed by the umask, so a mode such as 0664 is really
        // group-writable.
        chmod(file.c_str(), mode);
        return file;
    }
    // A copy of the test library at the name, with the mode.
    Path copy(const std::string &name, mode_t mode) const {
        return copyOf("libmoorlane_test_plugin.so", name, mode);
    }

    TemporaryFolder temp;
    LinuxPluginLoader loader;
};

TEST_F(LinuxPluginLoaderTest, ATrustedLibraryIsLoadedAndItsEntryPointFound) {
    // The items of a braced list are evaluated from left to right, so plugin.so exists before the
    // link to it is made. load follows such a link, whereas loadBelow refuses one.
    for (const Path &file : {copy("plugin.so", 0644), copy("owner-only.so", 0700),
                             temp.link("through-link.so", (temp / "plugin.so").native())}) {
        const auto plugin = loader.load(file);
        ASSERT_NE(plugin, nullptr) << file;
        // symbol gives an untyped address, so the caller has to know the function's real type
        // before calling it.
        const auto answer = reinterpret_cast<Answer>(plugin->symbol("moorlane_test_plugin_answer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(plugin->symbol("no_such_entry"), nullptr);
    }
}

TEST_F(LinuxPluginLoaderTest, AFileOthersCouldHaveChangedIsRefused) {
    const Path groupWritable = copy("group-writable.so", 0664);
    const Path othersWritable = copy("others-writable.so", 0646);
    const Path foreign = copy("foreign.so", 0644);
    // Giving a file to another user takes root. Without it the copy still belongs to the current
    // user, so the check on this file is skipped here and below.
    if (getuid() == 0) {
        ASSERT_EQ(chown(foreign.c_str(), 4242, 4242), 0);
    }
    const Path folder = temp.folder("folder.so");
    // The link is judged by the file it leads to, which is group-writable.
    const Path linkToRefused = temp.link("link-to-refused.so", groupWritable.native());
    // Its mode and owner are acceptable, so its contents are what gets it refused.
    const Path notALibrary = temp.write("text.so", "not a library", 0644);
    for (const Path &file :
         {groupWritable, othersWritable, folder, linkToRefused, notALibrary, temp / "missing.so"}) {
        EXPECT_EQ(loader.load(file), nullptr) << file;
    }
    if (getuid() == 0) {
        EXPECT_EQ(loader.load(foreign), nullptr);
    }
}

// The two test libraries: one the dynamic loader unloads when released, one it keeps mapped.
struct Module {
    Path file;
    // The entry point this library exports, and below it the one that only the other library
    // exports.
    const char *own;
    const char *other;
    int answer;
};

// Whether the plug-in is the module's library: its own entry point, not the other's.
::testing::AssertionResult answersAsItself(Plugin &plugin, const Module &module) {
    // The symbol is checked for null before it is called, since calling a null pointer would end
    // the whole test program.
    const auto answer = reinterpret_cast<Answer>(plugin.symbol(module.own));
    if (answer == nullptr) {
        return ::testing::AssertionFailure() << module.file << " has no " << module.own;
    }
    // Finding the other library's entry point means the dynamic loader handed back a library it
    // already held, instead of the file that was asked for.
    if (plugin.symbol(module.other) != nullptr) {
        return ::testing::AssertionFailure() << module.file << " answers " << module.other;
    }
    if (answer() != module.answer) {
        return ::testing::AssertionFailure() << module.file << " answers " << answer();
    }
    return ::testing::AssertionSuccess();
}

// The dynamic loader hands back the library it holds under a name before opening anything, and
// each load opens its file on the lowest free descriptor number: the second load here opens its
// file on the very number the first was loaded through whenever that number is free again.
TEST_F(LinuxPluginLoaderTest, ModulesLoadedThroughAReusedDescriptorNumberAnswerTheirOwnSymbols) {
    const Module plain{copy("plain.so", 0644), "moorlane_test_plugin_answer",
                       "moorlane_test_resident_answer", 42};
    const Module resident{copyOf("libmoorlane_test_resident_plugin.so", "resident.so"),
                          "moorlane_test_resident_answer", "moorlane_test_plugin_answer", 7};
    struct Case {
        const char *name;
        const Module &first;
        const Module &second;
        bool firstHeld;
    };
    // The order matters, as one loader serves all the cases. The resident library is first loaded
    // in the first case and stays mapped from then on, so the later cases meet it already in
    // memory. The plain one is unloaded when its last plug-in is released.
    const Case cases[] = {
        {"plain, then resident, both held", plain, resident, true},
        {"resident, then plain, both held", resident, plain, true},
        {"plain released and unloaded, then resident", plain, resident, false},
        {"resident released but still mapped, then plain", resident, plain, false},
        {"resident held again, then plain", resident, plain, true},
    };
    for (const Case &c : cases) {
        auto first = loader.load(c.first.file);
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_TRUE(answersAsItself(*first, c.first)) << c.name;
        // Released before the second load, so that a descriptor number given up here can be taken
        // by the next file.
        if (!c.firstHeld) {
            first.reset();
        }
        const auto second = loader.load(c.second.file);
        ASSERT_NE(second, nullptr) << c.name;
        EXPECT_TRUE(answersAsItself(*second, c.second)) << c.name;
        // The first plug-in is asked again, as loading the second must not change what it answers.
        if (first) {
            EXPECT_TRUE(answersAsItself(*first, c.first)) << c.name;
        }
    }
}

// Listing the folder opens a descriptor of its own, which is counted too. It is there in every
// count, so comparing two counts is still exact.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST_F(LinuxPluginLoaderTest, ADescriptorIsKeptOnlyWhileItsLibraryStaysMapped) {
    const Path plain = copy("plain.so", 0644);
    const Path resident = copyOf("libmoorlane_test_resident_plugin.so", "resident.so");
    // Counted after the copies are made and before any load, so a difference later comes from
    // loading.
    const std::size_t before = openDescriptors();
    for (int round = 0; round < 3; ++round) {
        const auto once = loader.load(plain);
        const auto twice = loader.load(plain);
        ASSERT_NE(once, nullptr);
        ASSERT_NE(twice, nullptr);
        // Two loads of one file share one mapped library, so the symbol has the same address in
        // both.
        EXPECT_EQ(once->symbol("moorlane_test_plugin_answer"),
                  twice->symbol("moorlane_test_plugin_answer"));
    }
    EXPECT_EQ(openDescriptors(), before) << "a library that was unloaded keeps its descriptor";
    // Six loads in three rounds, each round releasing its two plug-ins at the end. The library
    // stays mapped, so the count rises by one and not by six.
    for (int round = 0; round < 3; ++round) {
        const auto once = loader.load(resident);
        const auto twice = loader.load(resident);
        ASSERT_NE(once, nullptr);
        ASSERT_NE(twice, nullptr);
    }
    // One name held for the one library that stays mapped, however often it was loaded.
    EXPECT_EQ(openDescriptors(), before + 1);
}

// Bytes of a real library, changed as a case says, in a file of their own.
class DamagedLibrary {
  public:
    explicit DamagedLibrary(const std::string &built) {
        std::ifstream in(built, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // This is a view into the bytes, not a copy: writing through it changes the library, and
    // resizing the bytes can leave it dangling. The bytes must hold at least a whole ELF header.
    ElfW(Ehdr) & header() { return *reinterpret_cast<ElfW(Ehdr) *>(bytes.data()); }
    // The first program header of the type.
    ElfW(Phdr) & segment(ElfW(Word) type) {
        for (std::size_t at = 0; at < header().e_phnum; ++at) {
            auto &entry = reinterpret_cast<ElfW(Phdr) *>(bytes.data() + header().e_phoff)[at];
            if (entry.p_type == type) {
                return entry;
            }
        }
        // A case that names a segment the library lacks ends here, instead of going on with a file
        // that was not damaged.
        throw std::runtime_error("no such segment");
    }
    // Where the file's last loaded segment ends.
    std::size_t endOfSegments() {
        // The size in the file counts, not the size in memory, which can be larger because of
        // zero-filled data. A segment at offset 8192 with 512 bytes in the file ends at 8704. The
        // largest end is taken, so the order of the headers does not matter.
        std::size_t end = 0;
        for (std::size_t at = 0; at < header().e_phnum; ++at) {
            const auto &entry = reinterpret_cast<ElfW(Phdr) *>(bytes.data() + header().e_phoff)[at];
            if (entry.p_type == PT_LOAD) {
                end = std::max<std::size_t>(end, entry.p_offset + entry.p_filesz);
            }
        }
        return end;
    }

    std::string bytes;
};

// A library whose file does not hold what its headers promise would be mapped past its end, and
// the first touch of such a page ends the process: each is refused before anything is mapped.
TEST_F(LinuxPluginLoaderTest, ALibraryWhoseFileDoesNotHoldWhatItsHeadersPromiseIsRefused) {
    const std::string built = moorlane::testing::builtBeside("libmoorlane_test_plugin.so");
    DamagedLibrary intact(built);
    const std::size_t size = intact.bytes.size();
    // The offset just past the program header table. In a 64-bit library with the table at 64 and
    // eleven headers of 56 bytes, that is 64 + 616 = 680.
    const std::size_t headers =
        intact.header().e_phoff + std::size_t(intact.header().e_phnum) * sizeof(ElfW(Phdr));
    const std::size_t segmentsEnd = intact.endOfSegments();
    // The cuts below need these: a file longer than 4096 bytes for the cut to its first page, and
    // section headers after the last segment, so that losing the final byte harms them and no
    // segment.
    ASSERT_GT(size, 4096u);
    ASSERT_LT(segmentsEnd, size) << "the section headers come after the segments";
    ASSERT_LT(intact.header().e_shoff, size);

    // The length is captured by value, so the returned function can be kept in the table and
    // called later.
    const auto cut = [](std::size_t at) {
        return [at](DamagedLibrary &library) { library.bytes.resize(at); };
    };
    struct Case {
        const char *name;
        std::function<void(DamagedLibrary &)> damage;
        const char *check;
    };
    // Each damage is meant to be caught by one check, whose words the row names. One byte less
    // than an ELF header fails the first length check, while exactly one header passes it and
    // fails for the missing program headers. The dynamic section is displaced twice: once in the
    // file, by its offset, and once in memory, by 1 GiB.
    const std::vector<Case> cases = {
        {"empty", cut(0), "shorter than an ELF header"},
        {"cut in the ELF header", cut(sizeof(ElfW(Ehdr)) - 1), "shorter than an ELF header"},
        {"cut after the ELF header", cut(sizeof(ElfW(Ehdr))), "program headers lie beyond"},
        {"cut in the program headers", cut(headers - 1), "program headers lie beyond"},
        {"cut to its first page", cut(4096), "beyond the end of the file"},
        {"cut in its last segment", cut(segmentsEnd - 1), "beyond the end of the file"},
        {"cut by one byte", cut(size - 1), "section headers lie beyond"},
        {"another class",
         [](DamagedLibrary &l) {
             // Switched to whichever class the library does not have, so the case works in 32-bit
             // and 64-bit builds. The byte order and the machine are chosen in the same way below.
             l.header().e_ident[EI_CLASS] =
                 l.header().e_ident[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
         },
         "for another machine"},
        {"another byte order",
         [](DamagedLibrary &l) {
             l.header().e_ident[EI_DATA] =
                 l.header().e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
         },
         "for another machine"},
        {"another machine",
         [](DamagedLibrary &l) {
             l.header().e_machine = l.header().e_machine == EM_S390 ? EM_PPC : EM_S390;
         },
         "for another machine"},
        {"an executable", [](DamagedLibrary &l) { l.header().e_type = ET_EXEC; },
         "not a shared library"},
        {"program headers beyond the end", [size](DamagedLibrary &l) { l.header().e_phoff = size; },
         "program headers lie beyond"},
        {"a segment beyond the end",
         [size](DamagedLibrary &l) { l.segment(PT_LOAD).p_offset = size; },
         "segment lies beyond the end"},
        {"a segment holding more than it maps",
         [](DamagedLibrary &l) {
             // The file still holds every byte the segment names, so comparing its two sizes is
             // what finds this: it would map one byte less than it holds.
             auto &load = l.segment(PT_LOAD);
             load.p_memsz = load.p_filesz - 1;
         },
         "holds more bytes than it maps"},
        {"the dynamic section beyond the end",
         [size](DamagedLibrary &l) { l.segment(PT_DYNAMIC).p_offset = size; },
         "dynamic section lies beyond"},
        {"the dynamic section outside its segments",
         [](DamagedLibrary &l) { l.segment(PT_DYNAMIC).p_vaddr += 1 << 30; },
         "dynamic section lies outside"},
        {"section headers beyond the end",
         [size](DamagedLibrary &l) { l.header().e_shoff = size - 1; },
         "section headers lie beyond"},
    };
    for (const Case &c : cases) {
        // Read afresh for each case, so one damage does not add to another.
        DamagedLibrary library(built);
        c.damage(library);
        const Path file = temp.write(std::string(c.name) + ".so", library.bytes, 0755);
        PluginRefusal refusal;
        EXPECT_EQ(loader.load(file, refusal), nullptr) << c.name;
        EXPECT_EQ(refusal.file, file) << c.name;
        // Just a part of the message is compared, so the text around it may vary.
        EXPECT_NE(refusal.check.find(c.check), std::string::npos)
            << c.name << ": " << refusal.check;
    }
    // Written the same way untouched, it loads.
    const Path whole = temp.write("whole.so", intact.bytes, 0755);
    // The control for the cases above: the same way of writing and the same mode load well when no
    // byte is changed, so the refusals came from the damage.
    const auto plugin = loader.load(whole);
    ASSERT_NE(plugin, nullptr);
    EXPECT_NE(plugin->symbol("moorlane_test_plugin_answer"), nullptr);
}

// loadBelow takes a folder and a name relative to it, and looks at the parts on the way as well as
// the file. The refusal names the part that failed, which may be a folder above the file asked
// for.
TEST_F(LinuxPluginLoaderTest, ARefusalNamesTheFileOrFolderAndTheCheck) {
    copy("plugin.so", 0644);
    copy("group-writable.so", 0664);
    temp.folder("open");
    chmod((temp / "open").c_str(), 0777);
    temp.link("linked.so", (temp / "plugin.so").native());
    // One hundred bytes are more than an ELF header, so the file is long enough to be refused for
    // what it holds and not for its length.
    temp.write("text.so", std::string(100, 'x'), 0644);
    struct Case {
        const char *relative;
        Path refused;
        const char *check;
    };
    // No plugin.so exists in the open folder, yet the folder is what gets named, so it is checked
    // before the file is looked for. In plugin.so/inner.so a file stands where a folder is needed.
    // A name with ".." is refused as a name, although it is reported joined to the folder as
    // given.
    const std::vector<Case> cases = {
        {"group-writable.so", temp / "group-writable.so", "writable by group or others"},
        {"linked.so", temp / "linked.so", "a symbolic link"},
        {"open/plugin.so", temp / "open", "writable by group or others"},
        {"plugin.so/inner.so", temp / "plugin.so", "not a folder"},
        {"missing.so", temp / "missing.so", "cannot be opened: No such file or directory"},
        {"text.so", temp / "text.so", "not an ELF file"},
        {"../plugin.so", temp / "../plugin.so", "not a plain relative name"},
    };
    for (const Case &c : cases) {
        PluginRefusal refusal;
        EXPECT_EQ(loader.loadBelow(temp.path(), c.relative, refusal), nullptr) << c.relative;
        EXPECT_EQ(refusal.file, c.refused) << c.relative;
        // The whole message is compared here, including the system's own words for a file that is
        // missing.
        EXPECT_EQ(refusal.check, c.check) << c.relative;
    }
    PluginRefusal refusal;
    // The same folder accepts a plain file with a plain name, so the refusals above are due to the
    // names and files, not to the folder itself.
    EXPECT_NE(loader.loadBelow(temp.path(), "plugin.so", refusal), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
