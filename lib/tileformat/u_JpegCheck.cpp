#include "u_JpegCheck.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <new>

#include "u_ImageBound.h"

namespace {

// The error manager of one decode and what it found. Plain data only: an error jumps
// over the frames that use it.
struct TJpegRun {
  jpeg_error_mgr Errors;  // first, so that the library's pointer to it is one to the run
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  JDIMENSION Width;
  JDIMENSION Height;
  bool TooLarge;
};

[[noreturn]] void OnError(j_common_ptr AInfo) {
  auto* run = reinterpret_cast<TJpegRun*>(AInfo->err);
  (*AInfo->err->format_message)(AInfo, run->Message);
  std::longjmp(run->Jump, 1);
}

// Level -1 is a warning of corrupt data; the other levels only trace.
void OnMessage(j_common_ptr AInfo, int ALevel) {
  if (ALevel < 0) OnError(AInfo);
}

// Reads the whole image into one row. A failure jumps back to the setjmp here with the
// message in ARun; no C++ object lives in this frame.
bool DecodeRows(j_decompress_ptr AInfo, TJpegRun* ARun, const uint8_t* AData, size_t ASize) {
  if (setjmp(ARun->Jump)) return false;
  jpeg_create_decompress(AInfo);
  AInfo->mem->max_memory_to_use = kJpegMemory;
  jpeg_mem_src(AInfo, AData, ASize);
  jpeg_read_header(AInfo, TRUE);
  ARun->Width = AInfo->image_width;
  ARun->Height = AInfo->image_height;
  if (!ImageWithinBound(ARun->Width, ARun->Height)) {
    ARun->TooLarge = true;
    return false;
  }
  // Every coefficient is still entropy-decoded, which is where damage shows (with the
  // markers); only the pixels are computed at an eighth of the size, which takes a third
  // less time and less memory.
  AInfo->scale_num = 1;
  AInfo->scale_denom = 8;
  jpeg_start_decompress(AInfo);
  JSAMPARRAY row = (*AInfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(AInfo), JPOOL_IMAGE,
                                               AInfo->output_width * AInfo->output_components, 1);
  while (AInfo->output_scanline < AInfo->output_height) jpeg_read_scanlines(AInfo, row, 1);
  jpeg_finish_decompress(AInfo);
  return true;
}

}  // namespace

std::string CheckJpegImage(const uint8_t* AData, size_t ASize) {
  TJpegRun run{};
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&run.Errors);
  run.Errors.error_exit = OnError;
  run.Errors.emit_message = OnMessage;
  const bool decoded = DecodeRows(&info, &run, AData, ASize);
  jpeg_destroy_decompress(&info);
  if (run.TooLarge) return ImageTooLarge(run.Width, run.Height);
  if (decoded) return {};
  // The coefficients of a progressive image that do not fit kJpegMemory.
  if (run.Errors.msg_code == JERR_NO_BACKING_STORE) return ImageTooLarge(run.Width, run.Height);
  if (run.Errors.msg_code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
  return std::string("JPEG damaged: ") + run.Message;
}
