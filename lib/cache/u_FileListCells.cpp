/*
 * Turns scanned rows and totals into display text, and orders two rows by a column. The status
 * cell and its reason both single out an OK record whose file has changed before they fall back on
 * the recorded outcome. Comparison works on the row's values, not on the cell texts.
 */
#include "u_FileListCells.h"

#include "ExplorerSort.h"
#include "u_BerkeleyDBVerifyCache.h"
#include "u_Tools.h"
#include "u_VerifyResult.h"

namespace {

const char* StatusText(const TTreeNodeRec& ANode) {
  // A change shows only over OK; a changed file with an error keeps the error's name.
  if (ANode.VerifyStatus == vsOK && ANode.IsChanged) return "Changed";
  return VerifyStatusName(ANode.VerifyStatus);
}

template <typename T>
int Sign(T A, T B) {
  // Comparing avoids a difference such as 5000000000 - 0, which does not fit an int.
  return A < B ? -1 : (B < A ? 1 : 0);
}

}  // namespace

std::string GetFileListCellText(const TTreeNodeRec& ANode, int AColumn, int64_t ARowIndex,
                                char ADecimalSeparator) {
  switch (AColumn) {
    case flcNum:
      return std::to_string(ARowIndex + 1);
    case flcFileName:
      return ANode.FileName;
    case flcStatus:
      return StatusText(ANode);
    case flcSize:
      return SizeToText(ANode.FileSize, ADecimalSeparator) + "  ";
    case flcVerified:
      // With vsNone the cell stays empty, whatever VerifyTime holds.
      return ANode.VerifyStatus == vsNone ? std::string() : FormatDateTimeIso(ANode.VerifyTime);
    default:
      return std::string();
  }
}

std::string GetFileListStatusReason(const TTreeNodeRec& ANode) {
  if (ANode.VerifyStatus == vsOK && ANode.IsChanged) return "changed since it was verified OK";
  return VerifyOutcomeReason(ANode.VerifyStatus, ANode.VerifyResult);
}

int CompareFileListRows(const TTreeNodeRec& A, const TTreeNodeRec& B, int AColumn) {
  switch (AColumn) {
    case flcFileName:
      return CompareNatural(A.FileName, B.FileName);
    case flcStatus:
      return static_cast<int>(A.VerifyStatus) - static_cast<int>(B.VerifyStatus);
    case flcSize:
      return Sign(A.FileSize, B.FileSize);
    case flcVerified:
      return Sign(A.VerifyTime, B.VerifyTime);
    default:
      return 0;
  }
}

std::string GetStatSizeText(const TStatRec& AStat, char ADecimalSeparator) {
  return "Size: " + SizeToText(AStat.FSize, ADecimalSeparator);
}

std::string GetStatCountsText(const TStatRec& AStat) {
  // The counts may add up to more than the total: ScanFile counts a ".bad" file under Bad and also
  // under Unk, so one OK file and one ".bad" file give Total 2, Ok 1, Bad 1, Unk 1.
  return "Total: " + std::to_string(AStat.FCountTotal) + " Ok: " + std::to_string(AStat.FCountOk) +
         " Err: " + std::to_string(AStat.FCountErr) + " Bad: " + std::to_string(AStat.FCountBad) +
         " Unk: " + std::to_string(AStat.FCountUnk);
}
