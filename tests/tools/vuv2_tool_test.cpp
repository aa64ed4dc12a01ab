// The vuv2 tool, run as users run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_writer/archive_image.h"
#include "run_tool.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace fs = std::filesystem;
using archive::ArchiveLayout;
using archive::PlacedCopy;

const fs::path kSamples = DOZ_SAMPLES_DIR;

// The sample elements: type, name, file below samples/.
struct SampleElement {
    const char* type;
    const char* name;
    const char* file;
};
const std::vector<SampleElement> kSampleElements = {
    {"s", "OPENING", "scenario/OPENING.sco"}, {"s", "CH1\\START", "scenario/CH1/START.sco"},
    {"b", "TITLE", "bitmap/TITLE.bmp"},       {"w", "CHIME", "wave/CHIME.wav"},
    {"m", "THEME", "midi/THEME.mds"},         {"x", "RESET", "sysex/RESET.syx"},
};

PlacedCopy Copy(char type, std::string name, std::uint32_t offset, std::vector<std::byte> data,
                std::uint32_t seedA = 0, std::uint32_t seedB = 0) {
    return PlacedCopy{std::uint8_t(type), std::move(name), offset, std::move(data), seedA, seedB};
}

std::string Text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class Vuv2ToolTest : public ::testing::Test {
protected:
    TempDir dir;

    std::string Path(const std::string& relative) const { return dir.Native(relative); }

    // Packs the samples into `archive`; fails the test when the tool fails.
    void PackSamples(const std::string& archive, const std::vector<std::string>& options = {}) {
        std::vector<std::string> arguments{"pack", "-C", kSamples.string(), "startup.ini", "-o",
                                           archive};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ToolRun run = RunVuv2(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
};

TEST_F(Vuv2ToolTest, PackThenExtractAllThenPackAgainGivesTheSameArchive) {
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--copies", "3"},
        {"--scramble", "--seed", "12345"},
        {"--scramble", "--copies", "2"},
    };
    for (std::size_t set = 0; set < optionSets.size(); ++set) {
        SCOPED_TRACE(set);
        const std::string prefix = "set" + std::to_string(set);
        const std::string first = Path(prefix + "/first.arc");
        fs::create_directories(Path(prefix));
        PackSamples(first, optionSets[set]);

        const ToolRun extracted = RunVuv2({"extract-all", first, Path(prefix + "/tree")});
        ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
        for (const SampleElement& element : kSampleElements) {
            EXPECT_TRUE(ReadFileBytes(Path(prefix + "/tree/" + element.file)) ==
                        ReadFileBytes(kSamples / element.file))
                << element.file;
        }

        std::vector<std::string> again{"pack", Path(prefix + "/tree/startup.ini"), "-o",
                                       Path(prefix + "/second.arc")};
        again.insert(again.end(), optionSets[set].begin(), optionSets[set].end());
        const ToolRun repacked = RunVuv2(again);
        ASSERT_EQ(repacked.exitCode, 0) << repacked.err;
        EXPECT_TRUE(ReadFileBytes(first) == ReadFileBytes(Path(prefix + "/second.arc")));
    }
}

TEST_F(Vuv2ToolTest, ARelativeStartupFileOpensWithDashC) {
    PackSamples(Path("first.arc"));
    ASSERT_EQ(RunVuv2({"extract-all", "--relative", Path("first.arc"), Path("tree")}).exitCode, 0);
    const ToolRun repacked =
        RunVuv2({"pack", "-C", Path("tree"), "startup.ini", "-o", Path("second.arc")});
    ASSERT_EQ(repacked.exitCode, 0) << repacked.err;
    EXPECT_TRUE(ReadFileBytes(Path("first.arc")) == ReadFileBytes(Path("second.arc")));
    // Relative paths after -C are taken from the new directory.
    const ToolRun cat = RunVuv2({"cat", "-C", Path("tree"), "startup.ini", "b", "TITLE"});
    ASSERT_EQ(cat.exitCode, 0) << cat.err;
    EXPECT_EQ(cat.out, Text(ReadFileBytes(kSamples / "bitmap/TITLE.bmp")));
}

TEST_F(Vuv2ToolTest, CatAndExtractReadTheSameBytesFromArchivesAndStartupFiles) {
    PackSamples(Path("samples.arc"), {"--scramble", "--copies", "2"});
    const std::vector<std::vector<std::string>> sources = {
        {Path("samples.arc")},
        {"-C", kSamples.string(), "startup.ini"},
    };
    for (const auto& source : sources) {
        for (const SampleElement& element : kSampleElements) {
            const std::string expected = Text(ReadFileBytes(kSamples / element.file));
            std::vector<std::string> cat{"cat"};
            cat.insert(cat.end(), source.begin(), source.end());
            cat.insert(cat.end(), {element.type, element.name});
            const ToolRun run = RunVuv2(cat);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, expected) << source.back() << " " << element.name;

            std::vector<std::string> extract{"extract"};
            extract.insert(extract.end(), source.begin(), source.end());
            extract.insert(extract.end(), {element.type, element.name, "-o", Path("one.out")});
            const ToolRun extracted = RunVuv2(extract);
            ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
            EXPECT_EQ(Text(ReadFileBytes(Path("one.out"))), expected) << element.name;
        }
    }
}

TEST_F(Vuv2ToolTest, ListShowsTypeNameSizeAndEveryCopy) {
    ArchiveLayout layout;
    layout.tableOffset = 131072;
    layout.copies = {
        Copy('s', "A", 16, Pattern(5)),
        Copy('b', "PIC", 100, Pattern(3)),
        Copy('s', "A", 70000, Pattern(5), 1, 2),
        Copy('A', "ODD", 200, Pattern(8)),
        Copy('A', "ODD", 300, Pattern(9)),
    };
    const std::string archive = dir.Write("l.arc", archive::BuildArchiveImage(layout));

    const ToolRun run = RunVuv2({"list", archive});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, archive + ": 3 elements, 5 copies, table at 131072, 131232 bytes\n"
                       "TYPE NAME             SIZE       COPIES (offset:storage)\n"
                       "s    A                        5  16:plain 70000:scrambled\n"
                       "b    PIC                      3  100:plain\n"
                       "A    ODD                      8  200:plain 300:plain(size 9)\n");

    const ToolRun json = RunVuv2({"list", "--json", archive});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"archive\":\"" + archive +
                  "\",\"file_size\":131232,\"entry_count\":5,\"table_offset\":131072,"
                  "\"elements\":["
                  "{\"type\":115,\"type_label\":\"s\",\"name\":\"A\",\"name_hex\":\"41\",\"size\":5,"
                  "\"copies\":[{\"offset\":16,\"size\":5,\"scrambled\":false,\"seed_a\":0,\"seed_b\":0},"
                  "{\"offset\":70000,\"size\":5,\"scrambled\":true,\"seed_a\":1,\"seed_b\":2}]},"
                  "{\"type\":98,\"type_label\":\"b\",\"name\":\"PIC\",\"name_hex\":\"504943\",\"size\":3,"
                  "\"copies\":[{\"offset\":100,\"size\":3,\"scrambled\":false,\"seed_a\":0,\"seed_b\":0}]},"
                  "{\"type\":65,\"type_label\":\"A\",\"name\":\"ODD\",\"name_hex\":\"4f4444\",\"size\":8,"
                  "\"copies\":[{\"offset\":200,\"size\":8,\"scrambled\":false,\"seed_a\":0,\"seed_b\":0},"
                  "{\"offset\":300,\"size\":9,\"scrambled\":false,\"seed_a\":0,\"seed_b\":0}]}]}\n");
}

TEST_F(Vuv2ToolTest, ListShowsCp932NamesAsUtf8OnUtf8TerminalsOnly) {
    const std::string cp932 = "\x83\x5E\x83\x43\x83\x67\x83\x8B";  // タイトル
    ArchiveLayout layout;
    layout.copies = {Copy('b', cp932, 16, Pattern(4))};
    const std::string archive = dir.Write("j.arc", archive::BuildArchiveImage(layout));
    const std::string utf8 = "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB";

    // The name column is padded by the CP932 bytes, which match the columns
    // that double-width characters take.
    const std::string size = std::string(8, ' ') + "         4";
    EXPECT_NE(RunVuv2({"list", archive}).out.find("\nb    " + utf8 + size + "  16:plain\n"),
              std::string::npos);
    EXPECT_NE(RunVuv2({"list", archive}, {}, "C").out.find("\nb    " + cp932 + size + "  16:plain\n"),
              std::string::npos);
    // A UTF-8 name typed on the terminal finds the CP932 name.
    const ToolRun cat = RunVuv2({"cat", archive, "b", utf8});
    EXPECT_EQ(cat.exitCode, 0) << cat.err;
    EXPECT_EQ(cat.out, Text(Pattern(4)));
}

TEST_F(Vuv2ToolTest, VerifyPassesIntactArchivesAndFailsTruncatedOnes) {
    PackSamples(Path("good.arc"), {"--copies", "2"});
    const ToolRun good = RunVuv2({"verify", Path("good.arc")});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, Path("good.arc") + ": OK, 6 elements, 12 copies\n");

    // Cut inside the copies: the table at the end goes with them.
    std::vector<std::byte> bytes = ReadFileBytes(Path("good.arc"));
    bytes.resize(3000);
    const std::string cut = dir.Write("cut.arc", bytes);
    const ToolRun truncated = RunVuv2({"verify", cut});
    EXPECT_EQ(truncated.exitCode, 1);
    EXPECT_EQ(truncated.err.rfind("vuv2: \xE3\x83\x86\xE3\x83\xBC\xE3\x83\x96\xE3\x83\xAB"
                                  "\xE3\x81\x8C\xE3\x83\x9E\xE3\x83\x83\xE3\x83\x97\xE3\x81\xA7"
                                  "\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93 (", 0),
              0u)
        << truncated.err;  // "vuv2: テーブルがマップできません (%d)"
}

TEST_F(Vuv2ToolTest, VerifyListsCopiesOutsideTheFileAndCopiesThatDiffer) {
    // The table stays, but the file ends before the last copy's last word.
    ArchiveLayout layout;
    layout.tableOffset = 65536;
    layout.copies = {
        Copy('s', "OK", 16, Pattern(10)),
        Copy('b', "PIC", 100, Pattern(50)),
        Copy('b', "PIC", 65536 + 5 * 32, Pattern(50)),
        Copy('w', "ODD", 200, Pattern(8, 1)),
        Copy('w', "ODD", 300, Pattern(8, 2), 5, 6),
    };
    std::vector<std::byte> bytes = archive::BuildArchiveImage(layout);
    bytes.resize(65536 + 5 * 32 + 8);
    const std::string archive = dir.Write("v.arc", bytes);

    const ToolRun run = RunVuv2({"verify", archive});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out,
              "BAD type b name \"PIC\" copy 2 at offset 65696, size 50: lies outside the file "
              "(65704 bytes)\n"
              "BAD type w name \"ODD\" copy 1 at offset 200, size 8: differs from another copy, "
              "and no majority of copies tells which is right\n"
              "BAD type w name \"ODD\" copy 2 at offset 300, size 8: differs from another copy, "
              "and no majority of copies tells which is right\n" +
                  archive + ": 3 bad copies of 5\n");
}

// The file's size is its whole size, not the low 32 bits of it (sparse file).
TEST_F(Vuv2ToolTest, ListAndVerifyTakeTheWholeSizeOfFilesOver4GiB) {
    ArchiveLayout layout;
    layout.tableOffset = 65536;
    layout.copies = {Copy('s', "OK", 16, Pattern(10)), Copy('b', "PIC", 100, Pattern(50))};
    const std::string archive = dir.Write("big.arc", archive::BuildArchiveImage(layout));
    const std::uint64_t size = (std::uint64_t{1} << 32) + 8;
    fs::resize_file(archive, size);

    const ToolRun verify = RunVuv2({"verify", archive});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    const ToolRun list = RunVuv2({"list", "--json", archive});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("\"file_size\":" + std::to_string(size) + ","), std::string::npos) << list.out;
}

TEST_F(Vuv2ToolTest, ExtractAllRefusesNamesThatLeadOutsideItsFolder) {
    const std::vector<std::string> badNames = {"..\\x", "..", "a\\..\\..\\x", "\\abs", "/abs",
                                               "C:x", "a/../../x"};
    ArchiveLayout layout;
    std::uint32_t offset = 16;
    for (const std::string& name : badNames) {
        layout.copies.push_back(Copy('s', name, offset, Bytes("bad")));
        offset += 16;
    }
    layout.copies.push_back(Copy('s', "GOOD", offset, Bytes("good")));
    layout.copies.push_back(Copy('A', "SUB\\OTHER", offset + 16, Bytes("other")));
    const std::string archive = dir.Write("bad.arc", archive::BuildArchiveImage(layout));
    fs::create_directories(Path("deep/inside"));

    const ToolRun run = RunVuv2({"extract-all", archive, Path("deep/inside/out")});
    EXPECT_EQ(run.exitCode, 1);
    for (const std::string& name : badNames) {
        EXPECT_NE(run.err.find("vuv2: refused type s name \"" + name + "\": "), std::string::npos)
            << name << "\n" << run.err;
    }
    EXPECT_NE(run.err.find("vuv2: 1 element(s) of type A (no key in a startup file) written to " +
                           Path("deep/inside/out/type-065") + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Text(ReadFileBytes(Path("deep/inside/out/scenario/GOOD.sco"))), "good");
    EXPECT_EQ(Text(ReadFileBytes(Path("deep/inside/out/type-065/SUB/OTHER"))), "other");
    // Nothing outside the output folder: only what the test made itself.
    std::vector<std::string> outside;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        const std::string path = entry.path().string();
        if (path.rfind(Path("deep/inside/out"), 0) != 0) outside.push_back(path);
    }
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (std::vector<std::string>{Path("bad.arc"), Path("deep"), Path("deep/inside")}));
    for (const char* stray : {"x.sco", "abs.sco", "C:x.sco"}) {
        EXPECT_FALSE(fs::exists(fs::path("/") / stray)) << stray;
    }
}

TEST_F(Vuv2ToolTest, PackRefusesFilesAnArchiveCannotHoldAndWritesNothing) {
    struct Case {
        const char* file;      // below scenario/, beside a good SHORT.sco
        const char* content;
        std::string message;   // part of what the tool says
    };
    const std::vector<Case> cases = {
        {"SIXTEEN_BYTES_XX.sco", "too long",
         "scenario/SIXTEEN_BYTES_XX.sco: the element name \"SIXTEEN_BYTES_XX\" has 16 bytes; an "
         "archive stores at most 15\n"},
        {"SHORT.SCO", "same name in capitals", "vuv2: type s name \"SHORT\": the element is given twice\n"},
        {"EMPTY.sco", "", "scenario/EMPTY.sco: the file is empty, and the directory source cannot map it\n"},
        {".sco", "no name", "scenario/.sco: the element name would be empty\n"},
        {"SUB/.sco", "no name", "scenario/SUB/.sco: the element name would be empty\n"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string tree = "tree" + std::to_string(i);
        dir.WriteText(tree + "/startup.ini", "[Path]\r\nScenario=scenario\r\n");
        dir.WriteText(tree + "/scenario/SHORT.sco", "ok");
        dir.WriteText(tree + "/scenario/" + c.file, c.content);
        const ToolRun run =
            RunVuv2({"pack", "-C", Path(tree), "startup.ini", "-o", Path(tree + ".arc")});
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.file << "\n" << run.err;
        EXPECT_FALSE(fs::exists(Path(tree + ".arc"))) << c.file;
        EXPECT_FALSE(fs::exists(Path(tree + ".arc.part"))) << c.file;
    }
}

TEST_F(Vuv2ToolTest, PackMatchesExtensionsWithoutRegardToCase) {
    dir.WriteText("tree/startup.ini", "[Path]\r\nScenario=scenario\r\nBitmap=scenario\r\n");
    dir.WriteText("tree/scenario/UPPER.SCO", "upper");
    dir.WriteText("tree/scenario/lower.sco", "lower");
    dir.WriteText("tree/scenario/PIC.Bmp", "pic");
    dir.WriteText("tree/scenario/notes.txt", "ignored");
    ASSERT_EQ(RunVuv2({"pack", "-C", Path("tree"), "startup.ini", "-o", Path("out.arc")}).exitCode, 0);
    const ToolRun list = RunVuv2({"list", Path("out.arc")});
    EXPECT_NE(list.out.find("\ns    UPPER "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\ns    lower "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\nb    PIC "), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("notes"), std::string::npos) << list.out;
}

TEST_F(Vuv2ToolTest, BadUsageExitsWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"list"},
        {"list", "a.arc", "b.arc"},
        {"cat", "a.arc", "s"},
        {"cat", "a.arc", "sx", "NAME"},
        {"cat", "a.arc", "256", "NAME"},
        {"extract", "a.arc", "s", "NAME"},
        {"extract-all", "a.arc"},
        {"pack", "startup.ini"},
        {"pack", "startup.ini", "-o", "x.arc", "--copies", "0"},
        {"pack", "startup.ini", "-o", "x.arc", "--copies", "many"},
        {"verify", "--bogus", "a.arc"},
    };
    for (const auto& arguments : cases) {
        std::string shown;
        for (const std::string& argument : arguments) shown += argument + " ";
        const ToolRun run = RunVuv2(arguments, dir.Path());
        EXPECT_EQ(run.exitCode, 2) << shown << "\n" << run.err;
        EXPECT_FALSE(run.err.empty()) << shown;
    }
    for (const char* command : {"list", "cat", "extract", "extract-all", "pack", "verify"}) {
        const ToolRun help = RunVuv2({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_NE(help.out.find("Usage:"), std::string::npos) << command;
    }
}

TEST_F(Vuv2ToolTest, CatOfAMissingElementReportsTheLibraryMessage) {
    PackSamples(Path("samples.arc"));
    struct Case {
        const char* locale;
        std::string message;  // after "vuv2: NOPE: type=115(s): "
    };
    const std::vector<Case> cases = {
        // アーカイブにありません
        {"C.UTF-8", "\xE3\x82\xA2\xE3\x83\xBC\xE3\x82\xAB\xE3\x82\xA4\xE3\x83\x96\xE3\x81\xAB"
                    "\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93"},
        {"C", "\x83\x41\x81\x5B\x83\x4A\x83\x43\x83\x75\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
              "\x82\xF1"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunVuv2({"cat", Path("samples.arc"), "s", "NOPE"}, {}, c.locale);
        EXPECT_EQ(run.exitCode, 1) << c.locale;
        EXPECT_EQ(run.out, "") << c.locale;
        EXPECT_EQ(run.err, "vuv2: NOPE: type=115(s): " + c.message + "\n") << c.locale;
    }
    const ToolRun extract =
        RunVuv2({"extract", Path("samples.arc"), "115", "NOPE", "-o", Path("never.out")});
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err, "vuv2: NOPE: type=115(s): " + cases[0].message + "\n");
    EXPECT_FALSE(fs::exists(Path("never.out"))) << "the element is looked up before the file is made";
}

}  // namespace
}  // namespace doz::test
