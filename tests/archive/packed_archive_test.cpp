/*
 * Tests the packed archive: a 12-byte header, a table of 32-byte entries mapped at an offset
 * aligned to 65,536, and element copies stored either plain or scrambled by two seeds. Each test
 * lays out an archive, opens it through a recording platform, and checks the bytes served, the
 * calls logged or the error text. A request finds its key's copies in the index, picks the one
 * nearest the current position and moves that position. Plain copies are served as read-only views
 * and scrambled ones as descrambled buffers, each released by FreeElement. Opening with a drive
 * letter also asks for a lock on that drive, and closing gives a granted lock back.
 */
#include "archive/packed_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "archive_fixture.h"
#include "support/raised_text.h"
#include "support/test_thread.h"
#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::test {
namespace {

using archive::ArchiveLayout;
using archive::PlacedCopy;

// Builds one placed copy; leaving both seeds at 0 stores it plain.
PlacedCopy Copy(char type, std::string name, std::uint32_t offset, std::vector<std::byte> data,
                std::uint32_t seedA = 0, std::uint32_t seedB = 0) {
    return PlacedCopy{std::uint8_t(type), std::move(name), offset, std::move(data), seedA, seedB};
}

class PackedArchiveTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordedPlatform recorded;
    platform::RecordingPlatform& platform = recorded.platform;

    // The media-lock tests pass a drive letter; all the others leave it 0.
    std::unique_ptr<archive::PackedArchive> Open(const ArchiveLayout& layout, char drive = 0) {
        return OpenArchive(platform.Services(), WriteArchive(dir, layout), drive);
    }
};

TEST_F(PackedArchiveTest, ReadsPlainAndScrambledElementsOfEveryKind) {
    const auto text = Bytes("scenario text, 29 bytes long.");
    ArchiveLayout layout;
    // Covers every kind, plain and scrambled: keyed by both seeds, by seedB only and by seedA
    // only, including a copy at the odd offset 1101.
    layout.copies = {
        Copy('s', "OPENING", 12, text),
        Copy('b', "TITLE", 100, Pattern(1000)),
        Copy('w', "CHIME", 1101, Pattern(333, 1), 0x12345678, 0x9abcdef0),
        Copy('m', "THEME", 3000, Pattern(5, 2), 0, 7),
        Copy('x', "GS", 4000, Pattern(7, 3), 9, 0),
    };
    // Puts the table at 65,536, past every copy; the last copy ends at 4,007.
    layout.tableOffset = 65536;
    auto archive = Open(layout);
    for (const PlacedCopy& copy : layout.copies) {
        SCOPED_TRACE(copy.name);
        const std::byte* block = archive->GetElement(copy.type, copy.name.c_str());
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(archive->GetSize(block), copy.data.size());
        EXPECT_EQ(std::memcmp(block, copy.data.data(), copy.data.size()), 0);
        archive->FreeElement(block);
        // Once given back, the block's size reads 0, whether the block was a view or a buffer.
        EXPECT_EQ(archive->GetSize(block), 0u);
    }
}

TEST_F(PackedArchiveTest, MissingElementMessageQuotesTheWholeNameAndType) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "ABCDEFGHIJKLMNO", 12, Pattern(8))};
    auto archive = Open(layout);
    struct Case {
        std::uint8_t type;
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {'b', "NOPE", std::string("NOPE: type=98(b): ") + CP932("アーカイブにありません")},
        {'w', "ABCDEFGHIJKLMNO", std::string("ABCDEFGHIJKLMNO: type=119(w): ") +
                                     CP932("アーカイブにありません")},
        {'B', "ABCDEFGHIJKLMNO", std::string("ABCDEFGHIJKLMNO: type=66(B): ") +
                                     CP932("アーカイブにありません")},
        // Control characters show as numbers: 0 would end the text, others
        // would put raw control bytes into it.
        {0, "NUL", std::string("NUL: type=0(0x00): ") + CP932("アーカイブにありません")},
        {'\n', "LF", std::string("LF: type=10(0x0A): ") + CP932("アーカイブにありません")},
        {0x1F, "US", std::string("US: type=31(0x1F): ") + CP932("アーカイブにありません")},
        {0x7F, "DEL", std::string("DEL: type=127(0x7F): ") + CP932("アーカイブにありません")},
        {' ', "SP", std::string("SP: type=32( ): ") + CP932("アーカイブにありません")},
        {'~', "T", std::string("T: type=126(~): ") + CP932("アーカイブにありません")},
    };
    for (const Case& c : cases) {
        // Each message is the full name, then the type as a number, then the type as a printable
        // character or, for a control byte, as hex.
        EXPECT_EQ(ErrorText([&] { archive->GetElement(c.type, c.name); }), c.message) << c.name;
    }
    // Past 15 bytes only the first 15 count when finding; the message keeps all of it.
    const std::byte* block = archive->GetElement('b', "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(archive->GetSize(block), 8u);
    archive->FreeElement(block);
}

TEST_F(PackedArchiveTest, TypeZeroFormsAnEmptyKeyWhateverTheName) {
    ArchiveLayout layout;
    layout.copies = {Copy('\0', "FIRST", 12, Bytes("zero")), Copy('\0', "OTHER", 20, Bytes("late"))};
    auto archive = Open(layout);
    EXPECT_EQ(archive->Index().KeyCount(), 1u);
    // Both entries of type 0 share a single key, so any name finds it. The copy at 12 is served;
    // it is both first in the table and nearer to position 0.
    const std::byte* block = archive->GetElement(0, "ANYTHING");
    EXPECT_EQ(BlockText(block, archive->GetSize(block)), "zero");
    archive->FreeElement(block);
}

TEST_F(PackedArchiveTest, ChoosesTheCopyNearestTheCurrentPosition) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> offsets;  // table order
        std::uint32_t expected;
    };
    // From position 0, copies are scanned in table order, and the scan stops at the first copy
    // farther away than the best found so far. In {10, 100, 5}, the copy at 100 stops the scan
    // before 5 is seen.
    const Case cases[] = {
        {"nearest to 0 first", {200000, 900000}, 200000},
        {"a farther copy stops the scan", {10, 100, 5}, 10},
        {"a nearer later copy wins", {900000, 200000}, 200000},
        {"ties keep the earlier copy", {40, 40}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveLayout layout;
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            layout.copies.push_back(Copy('b', "PIC", c.offsets[i], Bytes(std::to_string(c.offsets[i]))));
        }
        // The table at 1,048,576 lies past every offset used here, the largest being 900,000.
        layout.tableOffset = 1048576;
        auto archive = Open(layout);
        platform.ClearCalls();
        const std::byte* block = archive->GetElement('b', "PIC");
        // The chosen copy shows in the view asked for (copies may overlap the header).
        const std::uint32_t expected = c.expected;
        // The view starts at the copy's offset rounded down to 65,536, and its length is rounded
        // up to a multiple of 4. For example, offset 200000 holding "200000" (6 bytes) gives start
        // 196608 and length (3392+6+3)&~3 = 3400.
        const std::uint32_t start = expected & ~0xFFFFu;
        const std::uint32_t length = (expected - start + std::uint32_t(std::to_string(expected).size()) + 3) & ~3u;
        EXPECT_EQ(platform.CallsOf("MapReadOnlyView"),
                  std::vector<std::string>{"MapReadOnlyView " + std::to_string(start) + " " +
                                           std::to_string(length)});
        archive->FreeElement(block);
    }
}

TEST_F(PackedArchiveTest, EqualDistancesOnEitherSideKeepTheEarlierCopy) {
    ArchiveLayout layout;
    // Reading MARK (plain, offset 1000, size 200) moves the position to 1100.
    layout.copies = {Copy('s', "MARK", 1000, Pattern(200)), Copy('b', "PIC", 1200, Bytes("after")),
                     Copy('b', "PIC", 1000, Bytes("befor"))};
    auto archive = Open(layout);
    // MARK is plain and 200 bytes long, so reading it sets the position to its offset plus half
    // its size: 1000 + 100 = 1100.
    archive->FreeElement(archive->GetElement('s', "MARK"));
    ASSERT_EQ(archive->CurrentPosition(), 1100);
    // Both PIC copies lie 100 away from 1100; the tie keeps the copy earlier in the table, the one
    // at 1200.
    const std::byte* block = archive->GetElement('b', "PIC");
    EXPECT_EQ(BlockText(block, 5), "after");
    archive->FreeElement(block);
}

TEST_F(PackedArchiveTest, PlainElementIsAViewAlignedTo64KiBAndMovesThePositionByHalf) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "PLAIN", 70000, Pattern(10))};
    layout.tableOffset = 131072;
    auto archive = Open(layout);
    platform.ClearCalls();
    const std::byte* block = archive->GetElement('b', "PLAIN");
    // 70000 rounds down to 65536, and the 4464 bytes before the copy plus its 10 bytes round up to
    // 4476.
    EXPECT_EQ(platform.CallsOf("MapReadOnlyView"), std::vector<std::string>{"MapReadOnlyView 65536 4476"});
    // A plain read sets the position to the offset plus half the size: 70000 + 5.
    EXPECT_EQ(archive->CurrentPosition(), 70005);
    EXPECT_EQ(archive->GetSize(block), 10u);
    // The block is the view itself, so the view stays mapped while the block is out.
    EXPECT_EQ(platform.CallsOf("UnmapView").size(), 0u);
    archive->FreeElement(block);
    EXPECT_EQ(platform.CallsOf("UnmapView").size(), 1u);
    EXPECT_EQ(archive->CurrentPosition(), 70005);  // giving back does not move it
}

TEST_F(PackedArchiveTest, ScrambledElementIsABufferAndMovesThePositionByItsSize) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "SCRAM", 70000, Pattern(10), 5, 0)};
    layout.tableOffset = 131072;
    auto archive = Open(layout);
    platform.ClearCalls();
    const std::byte* block = archive->GetElement('b', "SCRAM");
    // The view is released as soon as the words are descrambled.
    EXPECT_EQ(platform.Calls(), (std::vector<std::string>{"MapReadOnlyView 65536 4476", "UnmapView"}));
    // A scrambled read sets the position to the offset plus the full size: 70000 + 10.
    EXPECT_EQ(archive->CurrentPosition(), 70010);
    EXPECT_EQ(archive->GetSize(block), 10u);
    EXPECT_EQ(std::memcmp(block, Pattern(10).data(), 10), 0);
    platform.ClearCalls();
    archive->FreeElement(block);
    // The buffer is freed without any platform call.
    EXPECT_TRUE(platform.Calls().empty());
}

TEST_F(PackedArchiveTest, ScrambledCopyAtAnOddOffsetMapsItsWholeLastWord) {
    // Offset 65,539, size 1: the one stored word spans bytes 65,539..65,542.
    ArchiveLayout layout;
    layout.copies = {Copy('x', "ODD", 65539, Bytes("Q"), 1, 2),
                     Copy('x', "ODD2", 65545, Bytes("hello"), 3, 4)};
    layout.tableOffset = 131072;
    auto archive = Open(layout);
    platform.ClearCalls();
    for (const auto& [name, text] : {std::pair{"ODD", "Q"}, std::pair{"ODD2", "hello"}}) {
        const std::byte* block = archive->GetElement('x', name);
        EXPECT_EQ(BlockText(block, archive->GetSize(block)), text);
        archive->FreeElement(block);
    }
    // A scrambled view ends at the end of its last whole word: 65539 + 4 − 65536 = 7, and for ODD2
    // (5 bytes, two words) 65545 + 8 − 65536 = 17.
    EXPECT_EQ(platform.CallsOf("MapReadOnlyView"),
              (std::vector<std::string>{"MapReadOnlyView 65536 7", "MapReadOnlyView 65536 17"}));
}

TEST_F(PackedArchiveTest, CopiesEndingNearAnOddEndOfTheFileAreServed) {
    // The rounding of the view to whole words must stop at the end of the
    // file; a scrambled copy's cut last word reads as if padded with zeros.
    struct Case {
        std::uint32_t offset;
        std::uint32_t size;
        std::size_t fileSize;
    };
    // Take 65568 + 5 in a 65573-byte file: the plain view would round up to 65576, and the two
    // scrambled words also end there, three bytes past the end of the file. Both must be cut at
    // 65573.
    const Case cases[] = {{65569, 5, 65576}, {65568, 5, 65573}, {65570, 3, 65573}, {65569, 7, 65576}};
    for (const Case& c : cases) {
        for (const bool scrambled : {true, false}) {
            SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.size) + " in " +
                         std::to_string(c.fileSize) + (scrambled ? " scrambled" : " plain"));
            ArchiveLayout layout;
            layout.copies = {Copy('w', "END", c.offset, Pattern(c.size, 9), scrambled ? 0x1234 : 0,
                                  scrambled ? 0x5678 : 0)};
            std::vector<std::byte> bytes = archive::BuildArchiveImage(layout);
            ASSERT_GE(bytes.size(), c.fileSize);
            // Cuts the built image to the case's file size, so the copy ends close to an end that
            // is not word-aligned.
            bytes.resize(c.fileSize);
            auto archive = OpenArchive(platform.Services(), dir.Write("end.arc", bytes));
            const std::byte* block = archive->GetElement('w', "END");
            ASSERT_EQ(archive->GetSize(block), c.size);
            EXPECT_EQ(std::memcmp(block, layout.copies[0].data.data(), c.size), 0);
            archive->FreeElement(block);
        }
    }
}

TEST_F(PackedArchiveTest, EveryRequestHandsOutItsOwnBlock) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "P", 12, Bytes("plain")), Copy('w', "S", 20, Bytes("scrambled"), 1, 1)};
    auto archive = Open(layout);
    for (char type : {'b', 'w'}) {
        const char* name = type == 'b' ? "P" : "S";
        const std::byte* first = archive->GetElement(std::uint8_t(type), name);
        const std::byte* second = archive->GetElement(std::uint8_t(type), name);
        // Plain and scrambled requests alike get a fresh block each time, and freeing one leaves
        // the other's size and bytes intact.
        EXPECT_NE(first, second);
        const std::uint32_t size = archive->GetSize(first);
        archive->FreeElement(first);
        EXPECT_EQ(archive->GetSize(first), 0u);
        EXPECT_EQ(archive->GetSize(second), size);
        EXPECT_EQ(BlockText(second, size), type == 'b' ? "plain" : "scrambled");
        archive->FreeElement(second);
        archive->FreeElement(second);  // a second give-back releases nothing
    }
    int unknown = 0;
    // A pointer never handed out has size 0, and giving it back is ignored.
    EXPECT_EQ(archive->GetSize(&unknown), 0u);
    archive->FreeElement(&unknown);
}

TEST_F(PackedArchiveTest, BrokenArchivesFailToOpenWithTheirMessages) {
    const std::string tableMessage = CP932("vuv2: テーブルがマップできません (");
    struct Case {
        const char* what;
        std::function<std::vector<std::byte>()> bytes;
        std::string messagePrefix;
    };
    const auto image = [](ArchiveLayout layout) { return archive::BuildArchiveImage(layout); };
    // Each case builds bytes that opening must refuse; where a system code follows, only the
    // message prefix is fixed.
    const Case cases[] = {
        {"header shorter than 12 bytes", [] { return Bytes("vuv2\x01\0\0\0"); },
         std::string(CP932("vuv2: ヘッダが読み込めません (38)"))},
        {"table offset not a multiple of 65,536",
         [&] {
             ArchiveLayout l;
             l.copies = {Copy('b', "A", 12, Bytes("a"))};
             // 4096 is not a multiple of 65,536, so the table cannot be mapped there.
             l.tableOffset = 4096;
             return image(l);
         },
         tableMessage},
        {"table past the end of the file",
         [&] {
             ArchiveLayout l;
             l.copies = {Copy('b', "A", 12, Bytes("a"))};
             // Claims 5,000 entries, 160,000 bytes of table, far more than the file holds after
             // the table offset.
             l.entryCountOverride = 5000;
             return image(l);
         },
         tableMessage},
        {"table size overflowing 32 bits",
         [&] {
             ArchiveLayout l;
             l.copies = {Copy('b', "A", 12, Bytes("a"))};
             // 0x08000000 entries of 32 bytes make 2^32 bytes, which does not fit a 32-bit size;
             // the message ends with the code shown.
             l.entryCountOverride = 0x08000000;
             return image(l);
         },
         tableMessage + "534)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("broken.arc", c.bytes());
        const std::string text = ErrorText([&] { OpenArchive(platform.Services(), path); });
        EXPECT_EQ(text.substr(0, c.messagePrefix.size()), c.messagePrefix) << text;
    }
}

TEST_F(PackedArchiveTest, ElementReachingPastTheEndFailsWithTheMapMessage) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "GOOD", 12, Bytes("ok")), Copy('b', "BAD", 12, Bytes("ok"))};
    std::vector<std::byte> bytes = archive::BuildArchiveImage(layout);
    // Make BAD claim far more bytes than the file holds.
    archive::ElementCopy huge{12, 0x7FFFFFF0, 0, 0};
    // Rewrites BAD's entry in place with a size of 0x7FFFFFF0 bytes; the next line then rewrites
    // the first entry as a scrambled copy under a new key, BADS, with the same size.
    archive::SerializeEntry('b', "BAD", huge, bytes.data() + 65536 + 32);
    huge.seedA = 1;
    archive::SerializeEntry('w', "BADS", huge, bytes.data() + 65536);
    auto archive = OpenArchive(platform.Services(), dir.Write("a.arc", bytes));
    for (const auto& request : {std::pair{'b', "BAD"}, std::pair{'w', "BADS"}}) {
        const char type = request.first;
        const char* name = request.second;
        const std::string text = ErrorText([&] { archive->GetElement(type, name); });
        const std::string prefix = std::string(name) + CP932(": マップできません (");
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
    }
    EXPECT_EQ(archive->CurrentPosition(), 0);  // a failed request changes nothing
}

TEST_F(PackedArchiveTest, MappingFailuresCarryTheSystemCode) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "A", 12, Bytes("a"))};
    const std::string path = WriteArchive(dir, layout);
    platform.FailOperation("CreateReadOnlyMapping", 8);
    // The code 8 given for the failed mapping appears in parentheses after the message.
    EXPECT_EQ(ErrorText([&] { OpenArchive(platform.Services(), path); }),
              CP932("vuv2: ファイルマッピングが作成できません (8)"));
}

TEST_F(PackedArchiveTest, FailedOpenReleasesTheLockTheMappingAndTheFile) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "A", 12, Bytes("a"))};
    layout.tableOffset = 4096;  // fails at the table
    const std::string path = WriteArchive(dir, layout);
    platform.system.lockGranted = true;
    EXPECT_FALSE(ErrorText([&] { OpenArchive(platform.Services(), path, 'd'); }).empty());
    const std::vector<std::string> calls = platform.Calls();
    const std::vector<std::string> tail(calls.end() - 4, calls.end());
    // Drive 'd' maps to number 4. The failed open unlocks that drive after a qualification check,
    // then closes the mapping and the file.
    EXPECT_EQ(tail, (std::vector<std::string>{"SystemQualifies", "LockRemovableMedium 4 unlock",
                                              "Close mapping", "Close file"}));
}

TEST_F(PackedArchiveTest, EmptyArchiveOpensAndFindsNothing) {
    auto archive = Open(ArchiveLayout{});
    EXPECT_EQ(archive->EntryCount(), 0u);
    EXPECT_FALSE(ErrorText([&] { archive->GetElement('b', "X"); }).empty());
}

// The bytes of an archive with no entries: the header, zeros up to `fileSize`.
std::vector<std::byte> EmptyArchiveBytes(std::uint32_t tableOffset, std::size_t fileSize) {
    std::vector<std::byte> bytes = Bytes("vuv2");
    // Grows the bytes to at least 12 so both header fields fit, then cuts them to fileSize.
    bytes.resize(std::max<std::size_t>(fileSize, 12));
    archive::StoreLe32(bytes.data() + 4, 0);
    archive::StoreLe32(bytes.data() + 8, tableOffset);
    bytes.resize(fileSize);
    return bytes;
}

TEST_F(PackedArchiveTest, EmptyTableOffsetIsCheckedAsItsViewWouldBe) {
    const std::string tableMessage = CP932("vuv2: テーブルがマップできません (");
    struct Case {
        const char* what;
        std::uint32_t tableOffset;
        std::size_t fileSize;
        std::string message;  // exact when it ends with ")", else a prefix; "" opens
    };
    // Even with no entries, the table offset must be aligned to 65,536 and must not lie past the
    // end of the file. An offset equal to the file size is accepted, and so is offset 0.
    const Case cases[] = {
        {"offset not a multiple of 65,536", 4096, 70000, tableMessage + "1132)"},
        {"offset past the end of the file", 131072, 70000, tableMessage},
        {"offset past the end of a short file", 65536, 100, tableMessage},
        {"offset exactly at the end of the file", 65536, 65536, ""},
        {"offset inside the file", 65536, 70000, ""},
        {"offset 0", 0, 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("empty.arc", EmptyArchiveBytes(c.tableOffset, c.fileSize));
        const std::string text = ErrorText([&] { OpenArchive(platform.Services(), path); });
        if (c.message.empty() || c.message.back() == ')') {
            EXPECT_EQ(text, c.message);
        } else {
            EXPECT_EQ(text.substr(0, c.message.size()), c.message) << text;
            EXPECT_GT(text.size(), c.message.size());  // carries the system's code
        }
    }
}

TEST_F(PackedArchiveTest, BlocksStillOutWhenTheArchiveIsDestroyedStayReadable) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "P", 12, Bytes("plain")), Copy('w', "S", 20, Bytes("scram"), 1, 1)};
    auto archive = Open(layout);
    const std::byte* plain = archive->GetElement('b', "P");
    const std::byte* scrambled = archive->GetElement('w', "S");
    archive.reset();
    // Destroying the archive releases neither views nor buffers still handed out.
    EXPECT_EQ(BlockText(plain, 5), "plain");
    EXPECT_EQ(BlockText(scrambled, 5), "scram");
}

TEST_F(PackedArchiveTest, GiveBackFromAnotherThreadWhileRequesting) {
    ArchiveLayout layout;
    layout.copies = {Copy('m', "SONG", 12, Pattern(100)), Copy('b', "PIC", 200, Pattern(64), 3, 4)};
    auto archive = Open(layout);
    // Fifty rounds let the other thread's give-back of the plain song race this thread's request
    // of the scrambled picture.
    for (int round = 0; round < 50; ++round) {
        const std::byte* song = archive->GetElement('m', "SONG");
        TestThread completion([&] { archive->FreeElement(song); });
        const std::byte* picture = archive->GetElement('b', "PIC");
        EXPECT_EQ(archive->GetSize(picture), 64u);
        archive->FreeElement(picture);
        completion.join();
    }
}

// --- Media lock --------------------------------------------------------------------

TEST_F(PackedArchiveTest, RefusedOnASystemThatDoesNotQualify) {
    // When the system does not qualify, opening fails before any lock request or header read.
    platform.system.systemQualifies = false;
    ArchiveLayout layout;
    layout.copies = {Copy('b', "A", 12, Bytes("a"))};
    const std::string path = WriteArchive(dir, layout);
    EXPECT_EQ(ErrorText([&] { OpenArchive(platform.Services(), path, 'C'); }),
              CP932("Windows 95 以外では動作しません"));
    EXPECT_TRUE(platform.CallsOf("LockRemovableMedium").empty());
    EXPECT_TRUE(platform.CallsOf("Read").empty());
}

// Opening asks the system only for the lock, and the file for no more than
// the header and the table.
TEST_F(PackedArchiveTest, OpeningReadsTheHeaderAndMapsTheTableOnly) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "A", 12, Bytes("a")), Copy('b', "B", 16, Bytes("b"))};
    layout.tableOffset = 65536;
    const auto archive = Open(layout, 'C');
    std::vector<std::string> calls = platform.Calls();
    ASSERT_FALSE(calls.empty());
    calls.erase(calls.begin());  // "OpenForReading <path>", made by the fixture
    // The file's size bounds the views of copies that end near the end of the file.
    EXPECT_EQ(calls, (std::vector<std::string>{"SystemQualifies", "LockRemovableMedium 3 lock", "Seek 0",
                                               "Read 12", "FileSize", "CreateReadOnlyMapping",
                                               "MapReadOnlyView 65536 64", "UnmapView"}));
}

TEST_F(PackedArchiveTest, GrantedLockIsReleasedAtCloseRefusedLockIsNot) {
    ArchiveLayout layout;
    layout.copies = {Copy('b', "A", 12, Bytes("a"))};
    const std::string path = WriteArchive(dir, layout);
    struct Case {
        bool granted;
        char drive;
        std::vector<std::string> atClose;
    };
    // Both 'c' and 'C' lock drive 3. Only a granted lock is unlocked at close, after a second
    // qualification check; in both cases the mapping and then the file are closed.
    const Case cases[] = {
        {true, 'c', {"SystemQualifies", "LockRemovableMedium 3 unlock", "Close mapping", "Close file"}},
        {false, 'C', {"Close mapping", "Close file"}},
    };
    for (const Case& c : cases) {
        platform.system.lockGranted = c.granted;
        platform.ClearCalls();
        auto archive = OpenArchive(platform.Services(), path, c.drive);
        EXPECT_EQ(archive->MediaLocked(), c.granted);
        const auto calls = platform.Calls();
        ASSERT_GE(calls.size(), 3u);
        // calls[0] is the fixture's file open, and the qualification check and the lock follow it
        // directly.
        EXPECT_EQ(calls[1], "SystemQualifies");
        EXPECT_EQ(calls[2], "LockRemovableMedium 3 lock");
        platform.ClearCalls();
        archive.reset();
        EXPECT_EQ(platform.Calls(), c.atClose);
    }
}

}  // namespace
}  // namespace doz::test
