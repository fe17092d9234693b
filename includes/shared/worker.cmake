# The contained worker processes: the pool, one worker, the worker side and the wire coding.
target_sources(quill_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/u_WireCoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_WorkerProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_WorkerPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/u_WorkerMain.cpp)
