#include "u_VerifyJob.h"

#include "u_FileBusyCheck.h"
#include "u_TileFileCheck.h"
#include "u_WireCoding.h"

std::string EncodeVerifyRequest(const TVerifyRequest& ARequest) {
  return TWireWriter().Text(ARequest.FileName).Int(ARequest.Deep).Int(ARequest.PauseMs).Bytes();
}

TVerifyRequest DecodeVerifyRequest(std::string_view APayload) {
  TWireReader reader(APayload);
  TVerifyRequest request;
  request.FileName = reader.Text();
  request.Deep = reader.Int() != 0;
  request.PauseMs = reader.Int();
  return request;
}

std::string EncodeVerifiedFile(const TVerifiedFile& AFile) {
  return TWireWriter()
      .Int(AFile.Outcome.Status)
      .Int(AFile.Outcome.Result)
      .Int(AFile.State.Size)
      .Int(AFile.State.CreationTime)
      .Int(AFile.State.LastWriteTime)
      .Int(AFile.NotRegular)
      .Bytes();
}

TVerifiedFile DecodeVerifiedFile(std::string_view APayload) {
  TWireReader reader(APayload);
  TVerifiedFile file;
  file.Outcome.Status = static_cast<TBerkeleyDBVerifyStatus>(reader.Int());
  file.Outcome.Result = static_cast<int32_t>(reader.Int());
  file.State.Size = reader.Int();
  file.State.CreationTime = reader.Int();
  file.State.LastWriteTime = reader.Int();
  file.NotRegular = reader.Int() != 0;
  return file;
}

TWorkerJobHandler MakeVerifyJobHandler(const TTestControl& AControl) {
  return [crashOn = AControl.VerifyCrashOn](std::string_view APayload) {
    const TVerifyRequest request = DecodeVerifyRequest(APayload);
    AbortIfNameEndsWith(crashOn, request.FileName);
    const TFileBusyCheck busyCheck(nullptr);
    const TTileFileVerifier verifier(request.Deep);
    const TTileFileCheck check(busyCheck, verifier, std::chrono::milliseconds(request.PauseMs));
    return EncodeVerifiedFile(check.Run(request.FileName));
  };
}
