/*
 * Turns verify requests and results into bytes and back, and builds the function that a worker
 * runs on them. Each decoder reads its fields in exactly the order its encoder wrote them, so the
 * two must change together. The handler joins them: it decodes a request, runs the file check and
 * encodes what that found.
 */
#include "u_VerifyJob.h"

#include "u_FileBusyCheck.h"
#include "u_TileFileCheck.h"
#include "u_WireCoding.h"

std::string EncodeVerifyRequest(const TVerifyRequest& ARequest) {
  return TWireWriter()
      .Text(ARequest.FileName)
      .Int(ARequest.Checks.Deep)
      .Int(ARequest.PauseMs)
      .Int(ARequest.Checks.Content)
      .Int(ARequest.Checks.ListBad)
      .Bytes();
}

TVerifyRequest DecodeVerifyRequest(std::string_view APayload) {
  TWireReader reader(APayload);
  TVerifyRequest request;
  request.FileName = reader.Text();
  // Any nonzero number counts as true; the pause comes between the flags, as in the encoder.
  request.Checks.Deep = reader.Int() != 0;
  request.PauseMs = reader.Int();
  request.Checks.Content = reader.Int() != 0;
  request.Checks.ListBad = reader.Int() != 0;
  return request;
}

std::string EncodeVerifiedFile(const TVerifiedFile& AFile) {
  TWireWriter writer;
  writer.Int(AFile.Outcome.Status)
      .Int(AFile.Outcome.Result)
      .Int(AFile.State.Size)
      .Int(AFile.State.CreationTime)
      .Int(AFile.State.LastWriteTime)
      .Int(AFile.NotRegular);
  WriteBadRecords(writer, AFile.Bad.Listed, AFile.Bad.NotListed);
  return writer.Bytes();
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
  file.Bad = ReadBadRecords(reader);
  return file;
}

TWorkerJobHandler MakeVerifyJobHandler(const TTestControl& AControl) {
  // The text is copied into the function, which thus does not need AControl to live on.
  return [crashOn = AControl.VerifyCrashOn](std::string_view APayload) {
    const TVerifyRequest request = DecodeVerifyRequest(APayload);
    AbortIfNameEndsWith(crashOn, request.FileName);
    // The busy check and the verifier are made before the check, which keeps references to both.
    const TFileBusyCheck busyCheck(nullptr);
    const TTileFileVerifier verifier(request.Checks);
    const TTileFileCheck check(busyCheck, verifier, std::chrono::milliseconds(request.PauseMs));
    return EncodeVerifiedFile(check.Run(request.FileName));
  };
}
