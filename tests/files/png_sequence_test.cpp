// CPngSequenceWriter: numbered pictures written on threads, each outcome by its number, and
// written pictures handed back as spares; without threads the pictures are written at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/png_file.h"
#include "platform/gfx/png_io.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

TEST(PngSequenceWriter, WritesEveryPictureAndReportsEachFailureByItsNumber)
{
    const fs::path root = test::NewTempFolder("nimbrel-png-sequence");
    constexpr size_t kPictures = 12;
    for (unsigned threads : {0u, 3u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        CPngSequenceWriter writer(kPictures, threads);
        EXPECT_EQ(writer.Threads(), threads);
        EXPECT_TRUE(writer.Spare().Empty());
        for (size_t i = 0; i < kPictures; ++i) {
            CImage picture = i >= 4 ? writer.Spare() : CImage();
            ASSERT_TRUE(picture.AssignBlock(CImage(40, 30, MakeRGB(static_cast<unsigned>(i), 2, 3)), 0, 0, 40, 30));
            const fs::path path =
                i == 5 ? root / "missing" / "p.png" : root / ("p" + std::to_string(threads) + "_" + std::to_string(i) + ".png");
            EXPECT_GE(writer.Write(i, path.string(), std::move(picture)), 0.0);
        }
        writer.Write(kPictures, (root / "beyond.png").string(), CImage(40, 30));  // no place: not written
        const auto& results = writer.Finish();
        ASSERT_EQ(results.size(), kPictures);
        for (size_t i = 0; i < kPictures; ++i) {
            SCOPED_TRACE(i);
            if (i == 5) {
                EXPECT_FALSE(results[i].second.empty());
                continue;
            }
            EXPECT_EQ(results[i].second, "");
            CImage back;
            ASSERT_TRUE(ReadPng(results[i].first, back));
            EXPECT_EQ(back.GetPixel(39, 29), MakeRGB(static_cast<unsigned>(i), 2, 3));
        }
        EXPECT_FALSE(fs::exists(root / "beyond.png"));
        // Written pictures come back to be filled again.
        EXPECT_EQ(writer.Spare().Width(), 40);
    }
    fs::remove_all(root);
}
