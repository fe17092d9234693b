# The high-resolution timer of the foundation library.
target_sources(quill_foundation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/u_TimerByQueryPerformanceCounter.cpp)
