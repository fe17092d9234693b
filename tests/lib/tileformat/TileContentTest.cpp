/*
 * Tests the verdict on the body of a tile: whether it is a whole image of an acceptable size and
 * whether it agrees with the type named beside it. Small builders take a sound image and spoil a
 * single property, and a table pairs such bodies with the expected reason and remark. The
 * parameterized test packs each body into a tile value before checking it. The last test compares
 * the checker with external image programs on the same bytes, so the table's expectations do not
 * stand alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CRC32.h"
#include "CaseName.h"
#include "PeerImages.h"
#include "TempDir.h"
#include "u_BerkeleyDBValue.h"
#include "u_TileContentCheck.h"

namespace {

// Keeps the low 16 bits, high byte first: 60000 is 0xEA60 and is stored as EA 60. The at calls
// throw if the offset lies outside the image.
void PutBigEndian16(TImageBytes& ABytes, size_t AOffset, uint32_t AValue) {
  ABytes.at(AOffset) = static_cast<uint8_t>(AValue >> 8);
  ABytes.at(AOffset + 1) = static_cast<uint8_t>(AValue);
}

void PutBigEndian32(TImageBytes& ABytes, size_t AOffset, uint32_t AValue) {
  PutBigEndian16(ABytes, AOffset, AValue >> 16);
  PutBigEndian16(ABytes, AOffset + 2, AValue & 0xFFFF);
}

// Returns the offset of the first match. The cast is needed because char may be signed: 0xFF as a
// char would be -1 and never equal the byte 255. A pattern that is not there ends the program,
// since the builders would otherwise patch a wrong place.
size_t Find(const TImageBytes& ABytes, std::string_view AWhat) {
  const auto at = std::search(ABytes.begin(), ABytes.end(), AWhat.begin(), AWhat.end(),
                              [](uint8_t A, char B) { return A == static_cast<uint8_t>(B); });
  if (at == ABytes.end()) std::abort();
  return static_cast<size_t>(at - ABytes.begin());
}

// A PNG whose IHDR claims AWidth x AHeight, with its CRC made right again.
TImageBytes PngClaiming(uint32_t AWidth, uint32_t AHeight) {
  TImageBytes png = MakePng(16, 16);
  // The signature takes 8 bytes and the chunk's length and type 4 each, so the width is at 16 and
  // the height at 20. The CRC follows the 13 data bytes at 29 and covers type and data, 17 bytes
  // from offset 12. Left stale, it would be a second fault beside the size.
  PutBigEndian32(png, 16, AWidth);
  PutBigEndian32(png, 20, AHeight);
  PutBigEndian32(png, 29, CalcCRC32(png.data() + 12, 17));
  return png;
}

// A JPEG whose frame header claims AWidth x AHeight.
TImageBytes JpegClaiming(uint32_t AWidth, uint32_t AHeight) {
  TImageBytes jpeg = MakeJpeg(16, 16);
  // FF C0 starts a baseline frame header. Two bytes of length and one of precision follow the
  // marker, so the height is at +5 and the width at +7, height first.
  const size_t frame = Find(jpeg, "\xff\xc0");
  PutBigEndian16(jpeg, frame + 5, AHeight);
  PutBigEndian16(jpeg, frame + 7, AWidth);
  return jpeg;
}

// A GIF whose screen claims AWidth x AHeight.
TImageBytes GifClaiming(uint32_t AWidth, uint32_t AHeight) {
  TImageBytes gif = MakeGif(16, 16);
  // The screen size follows the six bytes of "GIF89a" or "GIF87a" with the low byte first, unlike
  // PNG and JPEG: 60000 is stored as 60 EA.
  gif[6] = static_cast<uint8_t>(AWidth);
  gif[7] = static_cast<uint8_t>(AWidth >> 8);
  gif[8] = static_cast<uint8_t>(AHeight);
  gif[9] = static_cast<uint8_t>(AHeight >> 8);
  return gif;
}

// A lossy WebP whose frame header claims the largest size its 14 bits hold.
TImageBytes WebpClaimingTheLargest() {
  TImageBytes webp = MakeWebp(16, 16);
  // The three bytes are the start code of a lossy key frame; width and height follow as two bytes
  // each, low byte first. FF 3F is 0x3FFF, or 16383, and leaves the two scaling bits above the
  // size at zero.
  const size_t frame = Find(webp, "\x9d\x01\x2a") + 3;
  for (const size_t at : {frame, frame + 2}) {
    webp[at] = 0xFF;
    webp[at + 1] = 0x3F;
  }
  return webp;
}

// A PNG whose IDAT chunk has a wrong CRC.
TImageBytes PngWithBadIdatCrc() {
  TImageBytes png = MakePng(16, 16);
  const size_t type = Find(png, "IDAT");
  // A chunk's length stands in the four bytes before its type, high byte first. Type, data and CRC
  // follow, so type + 4 + length + 3 is the last byte of the CRC.
  const uint32_t length = static_cast<uint32_t>(png[type - 4] << 24 | png[type - 3] << 16 |
                                                png[type - 2] << 8 | png[type - 1]);
  return Flipped(png, type + 4 + length + 3);
}

// A PNG with a tEXt chunk after its image data whose CRC is wrong.
TImageBytes PngWithBadTextCrcAfterTheImage() {
  TImageBytes png = MakePng(16, 16);
  // Length 4, the type, the data "a", 0, "bc", and four zero bytes in place of the right CRC.
  const TImageBytes chunk = {0, 0, 0, 4, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 0, 0, 0, 0};
  // The closing IEND chunk has no data and takes 12 bytes, so the new chunk lands directly before
  // it.
  png.insert(png.end() - 12, chunk.begin(), chunk.end());
  return png;
}

TImageBytes Text(std::string_view AText) { return TImageBytes(AText.begin(), AText.end()); }

constexpr std::string_view kErrorPage =
    "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>The router could not "
    "reach the server.</body>\r\n</html>\r\n";

struct TContentCase {
  std::string Name;
  // A function rather than the bytes, so an image is built when its case runs and not when the
  // table is registered.
  std::function<TImageBytes()> Body;
  std::string Reason;  // "" for a tile that passes
  // Independent of Reason: a sound JPEG named as PNG passes with a remark, and a broken PNG named
  // as JPEG gets both.
  std::string Remark = {};
  int32_t TileSizeChange = 0;  // TileSize is the body's size and this
  TTileFileKind Kind = TTileFileKind::Tiles;
  // The type may be named in either text, and the cases use both places. Case does not matter, as
  // "IMAGE/PNG" brings no remark for a PNG.
  std::u16string Text1 = u"";
  std::u16string Text2 = u"";
};

std::vector<TContentCase> ContentCases() {
  // The sizes in the expected messages are computed from the page, so its text can change without
  // touching them; the quoted excerpts cannot.
  const std::string page = std::to_string(kErrorPage.size());
  // The size is compared before the content: an error page with a wrong TileSize is reported as
  // truncated or too long, not as no image. An excerpt holds the first 64 characters with control
  // and non-ASCII bytes shown as dots, so CR LF becomes "..". An empty body is refused among tiles
  // but passes as TileNotExists. The image of 4097x1 has few pixels, so its refusal shows that the
  // sides are bounded and not only the area.
  return {
      {"SoundPng", [] { return MakePng(64, 64); }, ""},
      {"SoundInterlacedPng", [] { return MakePng(64, 64, true); }, ""},
      {"SoundJpeg", [] { return MakeJpeg(64, 64); }, ""},
      {"SoundProgressiveJpeg", [] { return MakeJpeg(64, 64, true); }, ""},
      {"SoundLossyWebp", [] { return MakeWebp(64, 64); }, ""},
      {"SoundLosslessWebp", [] { return MakeWebp(64, 64, true); }, ""},
      {"SoundGif", [] { return MakeGif(64, 64); }, ""},
      {"SoundPngUnderItsType", [] { return MakePng(16, 16); }, "", "", 0, TTileFileKind::Tiles,
       u"IMAGE/PNG"},
      {"PngCutShort", [] { return Cut(MakePng(64, 64), 100); },
       "PNG damaged: premature end of data"},
      {"JpegCutShort", [] { return Cut(MakeJpeg(64, 64), 900); },
       "JPEG damaged: Premature end of JPEG file"},
      {"WebpCutShort", [] { return Cut(MakeWebp(64, 64), 200); }, "WebP damaged: not enough data"},
      {"GifCutShort", [] { return Cut(MakeGif(64, 64), 300); },
       "GIF damaged: premature end of data"},
      {"PngChunkCrcWrong", PngWithBadIdatCrc, "PNG damaged: IDAT: CRC error"},
      {"PngAncillaryChunkCrcWrong", PngWithBadTextCrcAfterTheImage, "PNG damaged: tEXt: CRC error"},
      {"PngImageDataFlipped", [] { return Flipped(MakePng(64, 64), 74); },
       "PNG damaged: IDAT: incorrect data check"},
      {"JpegScanDataFlipped", [] { return Flipped(MakeJpeg(64, 64, true), 431); },
       "JPEG damaged: Corrupt JPEG data: premature end of data segment"},
      {"WebpBitstreamFlipped", [] { return Flipped(MakeWebp(64, 64, true), 38); },
       "WebP damaged: bitstream error"},
      {"GifScreenFlagsFlipped", [] { return Flipped(MakeGif(16, 16), 10); },
       "GIF damaged: No screen descriptor detected"},
      {"ErrorPage", [] { return Text(kErrorPage); },
       "Not an image: <html>..<head><title>502 Bad Gateway</title></head>..<body>The r...", "", 0,
       TTileFileKind::Tiles, u"image/png"},
      {"ErrorPageInTileNotExists", [] { return Text(kErrorPage); },
       "Not an image: <html>..<head><title>502 Bad Gateway</title></head>..<body>The r...", "", 0,
       TTileFileKind::TileNotExists},
      {"ShortBinary", [] { return Text(std::string_view("\x89PN\0", 4)); }, "Not an image: .PN."},
      {"EmptyInTiles", [] { return TImageBytes(); }, "Tile body empty"},
      {"EmptyInTileNotExists", [] { return TImageBytes(); }, "", "", 0,
       TTileFileKind::TileNotExists},
      {"TileSizeLarger", [] { return Text(kErrorPage); },
       "Tile body truncated: " + page + " of " + std::to_string(kErrorPage.size() + 10) + " bytes",
       "", 10},
      {"TileSizeSmaller", [] { return Text(kErrorPage); },
       "Tile body too long: " + page + " of " + std::to_string(kErrorPage.size() - 1) + " bytes",
       "", -1},
      {"BodyBehindTileSizeZero", [] { return Text("GIF"); }, "Tile body too long: 3 of 0 bytes", "",
       -3},
      {"PngClaiming60000Square", [] { return PngClaiming(60000, 60000); },
       "Image too large: 60000x60000 pixels"},
      {"JpegClaiming60000Square", [] { return JpegClaiming(60000, 60000); },
       "Image too large: 60000x60000 pixels"},
      {"GifClaiming60000Square", [] { return GifClaiming(60000, 60000); },
       "Image too large: 60000x60000 pixels"},
      {"WebpClaimingTheLargest", WebpClaimingTheLargest, "Image too large: 16383x16383 pixels"},
      {"PngBeyondTheSideBound", [] { return PngClaiming(4097, 1); },
       "Image too large: 4097x1 pixels"},
      {"JpegUnderThePngType", [] { return MakeJpeg(16, 16); }, "",
       "Type mismatch: image/png named, body is JPEG", 0, TTileFileKind::Tiles, u"", u"image/png"},
      {"BrokenPngUnderTheJpegType", [] { return Cut(MakePng(64, 64), 100); },
       "PNG damaged: premature end of data", "Type mismatch: image/jpeg named, body is PNG", 0,
       TTileFileKind::Tiles, u"image/jpeg"},
  };
}

class TileContent : public ::testing::TestWithParam<TContentCase> {};

TEST_P(TileContent, GivesTheVerdictOfTheTileValue) {
  const TContentCase& c = GetParam();
  const TImageBytes body = c.Body();
  // The stored size can differ from the real one: "GIF" has 3 bytes, and a change of -3 gives a
  // TileSize of 0 with a body still behind it.
  const auto tileSize = static_cast<int32_t>(body.size()) + c.TileSizeChange;
  const std::vector<uint8_t> value =
      MakeTileValue(tileSize, 45000.5, c.Text1, c.Text2, body.data(), body.size());
  const TTileContentVerdict verdict =
      CheckTileValueContent(value.data(), static_cast<int32_t>(value.size()), c.Kind);
  EXPECT_EQ(verdict.Reason, c.Reason);
  EXPECT_EQ(verdict.Remark, c.Remark);
  // Only the reason decides whether a tile passes; a remark alone does not fail it.
  EXPECT_EQ(verdict.Passes(), c.Reason.empty());
}

// Googletest accepts a case name only if it is unique in the suite and made of letters, digits and
// underscores, which a new entry in the table has to keep to.
INSTANTIATE_TEST_SUITE_P(Cases, TileContent, ::testing::ValuesIn(ContentCases()), TCaseName());

// The size given is the true one and no type is named, so a refusal can come only from the image
// itself.
bool CheckerRejects(const TImageBytes& ABody) {
  return !CheckTileContent(ABody.data(), ABody.size(), static_cast<int32_t>(ABody.size()), u"", u"",
                           TTileFileKind::Tiles)
              .Passes();
}

TEST(TileContentPeers, RejectExactlyWhatThePeersReject) {
  TempDir dir;
  for (const TPeer& peer : Peers()) {
    const bool png = peer.Name == std::string("png");
    for (const TPeerBody& body : PeerBodies(peer.Sound)) {
      const std::string file =
          dir.Write(body.Name + "." + peer.Name, std::string(body.Bytes.begin(), body.Bytes.end()));
      const TProcessResult run = RunPeer(peer, file);
      // A negative code means that the program did not run. Without this stop it would count as a
      // rejection below, because it is not zero.
      ASSERT_GE(run.ExitCode, 0) << peer.Command[0] << " did not start";
      // pngcheck rejects bytes after IEND too; the image before them decodes whole and
      // displays, so the check passes it. jpeginfo and dwebp pass such bytes as well.
      if (body.BytesAfterTheEnd) {
        EXPECT_EQ(run.ExitCode != 0, png) << file;
      }
      // Takes the one agreed difference out of the comparison: pngcheck's complaint about bytes
      // after the end does not count as a rejection, while for other bodies the exit code decides
      // alone.
      const bool peerRejects = run.ExitCode != 0 && !(body.BytesAfterTheEnd && png);
      EXPECT_EQ(CheckerRejects(body.Bytes), peerRejects) << file << ": " << run.Out << run.Err;
    }
  }
}

}  // namespace
