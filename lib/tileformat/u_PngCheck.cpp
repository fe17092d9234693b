#include "u_PngCheck.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "u_ImageBound.h"

namespace {

// What one decode reads and what it found. Plain data only: a png_error jumps over the
// frames that use it.
struct TPngRun {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Pos = 0;
  png_bytep Row = nullptr;
  uint32_t Width = 0;
  uint32_t Height = 0;
  bool TooLarge = false;
  bool OutOfMemory = false;
  char Message[160] = {};
};

TPngRun& RunOf(png_voidp AOf) { return *static_cast<TPngRun*>(AOf); }

void OnError(png_structp APng, png_const_charp AMessage) {
  TPngRun& run = RunOf(png_get_error_ptr(APng));
  std::snprintf(run.Message, sizeof run.Message, "%s", AMessage);
  png_longjmp(APng, 1);
}

// libpng's warnings, its benign errors among them, are about what it can use or skip
// with the image still whole: an odd colour profile, an ancillary chunk out of place or
// duplicated, compressed data after the image's. Damage comes as an error.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp APng, png_bytep AOut, size_t ACount) {
  TPngRun& run = RunOf(png_get_io_ptr(APng));
  if (run.Size - run.Pos < ACount) png_error(APng, "premature end of data");
  std::memcpy(AOut, run.Data + run.Pos, ACount);
  run.Pos += ACount;
}

png_voidp OnAllocate(png_structp APng, png_alloc_size_t ASize) {
  void* bytes = std::malloc(ASize);
  if (bytes == nullptr) RunOf(png_get_mem_ptr(APng)).OutOfMemory = true;
  return bytes;
}

void OnFree(png_structp, png_voidp ABytes) { std::free(ABytes); }

// Reads the whole image into one reused row. A failure jumps back to the setjmp here
// with the message in ARun; no C++ object lives in this frame.
bool DecodeRows(png_structp APng, png_infop AInfo, TPngRun* ARun) {
  if (setjmp(png_jmpbuf(APng))) return false;
  // Every CRC error ends the decode, an ancillary chunk's too; libpng's own size limit
  // is left to the bound.
  png_set_crc_action(APng, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_user_limits(APng, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(APng, AInfo);
  ARun->Width = png_get_image_width(APng, AInfo);
  ARun->Height = png_get_image_height(APng, AInfo);
  if (!ImageWithinBound(ARun->Width, ARun->Height)) {
    ARun->TooLarge = true;
    return false;
  }
  const int passes = png_set_interlace_handling(APng);
  png_read_update_info(APng, AInfo);
  ARun->Row = static_cast<png_bytep>(png_calloc(APng, png_get_rowbytes(APng, AInfo)));
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < ARun->Height; ++y) png_read_row(APng, ARun->Row, nullptr);
  }
  png_read_end(APng, AInfo);
  return true;
}

}  // namespace

std::string CheckPngImage(const uint8_t* AData, size_t ASize) {
  TPngRun run;
  run.Data = AData;
  run.Size = ASize;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &run, OnError, OnWarning, &run,
                                             OnAllocate, OnFree);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool made = info != nullptr;
  bool decoded = false;
  if (made) {
    png_set_read_fn(png, &run, OnRead);
    decoded = DecodeRows(png, info, &run);
    png_free(png, run.Row);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!made || run.OutOfMemory) throw std::bad_alloc();
  if (run.TooLarge) return ImageTooLarge(run.Width, run.Height);
  if (!decoded) return std::string("PNG damaged: ") + run.Message;
  return {};
}
