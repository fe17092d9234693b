#include "u_GifCheck.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "u_ImageBound.h"

namespace {

struct TGifSource {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

// Gives giflib what is left of the body, fewer bytes than asked at its end.
int OnRead(GifFileType* AGif, GifByteType* AOut, int ACount) {
  auto& source = *static_cast<TGifSource*>(AGif->UserData);
  const size_t count = std::min(static_cast<size_t>(std::max(ACount, 0)), source.Size - source.Pos);
  std::memcpy(AOut, source.Data + source.Pos, count);
  source.Pos += count;
  return static_cast<int>(count);
}

struct TGifCloser {
  void operator()(GifFileType* AGif) const { DGifCloseFile(AGif, nullptr); }
};

std::string Failure(int AError) {
  if (AError == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  // A read fails only where the body ends.
  const char* text =
      AError == D_GIF_ERR_READ_FAILED ? "premature end of data" : GifErrorString(AError);
  return std::string("GIF damaged: ") + (text ? text : "unknown error");
}

// Reads the sub-blocks after AFirst with ANext, up to the empty one that ends them.
bool ReadBlocks(GifFileType* AGif, GifByteType* AFirst,
                int (*ANext)(GifFileType* AGif, GifByteType** ABlock)) {
  for (GifByteType* block = AFirst; block != nullptr;) {
    if (ANext(AGif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Reads the image data of the frame just described: row by row, or as bare code blocks
// when the frame has no pixels.
bool ReadFrame(GifFileType* AGif) {
  const GifImageDesc& frame = AGif->Image;
  if (frame.Width <= 0 || frame.Height <= 0) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    return DGifGetCode(AGif, &codeSize, &block) != GIF_ERROR &&
           ReadBlocks(AGif, block, DGifGetCodeNext);
  }
  std::vector<GifPixelType> row(static_cast<size_t>(frame.Width));
  for (int y = 0; y < frame.Height; ++y) {
    if (DGifGetLine(AGif, row.data(), frame.Width) == GIF_ERROR) return false;
  }
  return true;
}

bool ReadExtension(GifFileType* AGif) {
  int code = 0;
  GifByteType* block = nullptr;
  return DGifGetExtension(AGif, &code, &block) != GIF_ERROR &&
         ReadBlocks(AGif, block, DGifGetExtensionNext);
}

std::string CheckRecords(GifFileType* AGif) {
  if (!ImageWithinBound(AGif->SWidth, AGif->SHeight)) {
    return ImageTooLarge(AGif->SWidth, AGif->SHeight);
  }
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(AGif, &type) == GIF_ERROR) return Failure(AGif->Error);
    if (type == TERMINATE_RECORD_TYPE) return {};
    if (type == EXTENSION_RECORD_TYPE && !ReadExtension(AGif)) return Failure(AGif->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(AGif) == GIF_ERROR) return Failure(AGif->Error);
      if (!ImageWithinBound(AGif->Image.Width, AGif->Image.Height)) {
        return ImageTooLarge(AGif->Image.Width, AGif->Image.Height);
      }
      if (!ReadFrame(AGif)) return Failure(AGif->Error);
    }
  }
}

}  // namespace

std::string CheckGifImage(const uint8_t* AData, size_t ASize) {
  TGifSource source{AData, ASize, 0};
  int error = 0;
  const std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&source, OnRead, &error));
  if (!gif) return Failure(error);
  return CheckRecords(gif.get());
}
