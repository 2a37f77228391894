# The camera raw input decodes through LibRaw, its thread-safe build. The
# library is named directly: its pkg-config file adds -fopenmp, which the
# shared library does not need from its users (it links libgomp itself).
find_path(LIBRAW_INCLUDE_DIR libraw/libraw.h REQUIRED)
find_library(LIBRAW_LIBRARY raw_r REQUIRED)
if(NOT TARGET vov::libraw)
  add_library(vov::libraw UNKNOWN IMPORTED GLOBAL)
  set_target_properties(vov::libraw PROPERTIES
    IMPORTED_LOCATION ${LIBRAW_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LIBRAW_INCLUDE_DIR})
endif()
vov_driver(raw SOURCES RAW_input.cpp raw_datastream.cpp raw_datastream_logger.cpp raw_decoder_process.cpp
  raw_signature.cpp LIBRARIES vov::libraw)
# LibRaw reads the files in a program of its own, which the driver starts for
# each operation: a file that crashes LibRaw ends that program only.
vov_driver_program(raw vov_raw_decoder
  SOURCES raw_decoder_main.cpp raw_decoding.cpp raw_datastream.cpp memory_streambuf.cpp
  LIBRARIES vov::libraw Threads::Threads)
