# The file-name iterators, part of quill_foundation.
target_sources(quill_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/u_FoldersIteratorRecursiveByLevels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_FileNameIteratorInFolderByMask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_FileNameIteratorInFolderByMaskList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_FileNameIteratorFolderWithSubfolders.cpp
)
