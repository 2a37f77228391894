# The library's test files compiled in batches (see cmake/build_speed.cmake):
# each call names one batch of vov_tests, compiled as one file.
#
# Files share a batch only where that cannot change what any of them means:
# none of them states a using-directive (in a batch it would reach the files
# that follow and the headers they include first), and none of them defines
# at namespace scope, in an unnamed namespace or not, a function, variable,
# type, alias or macro whose name appears anywhere in another file of its
# batch (so no call can reach another file's helper, and no helper can hide
# a name another file takes from the library or the standard library). Keep
# that true when a batched file gains a helper or a using-directive, or move
# the file out of its batch. A test file in no batch is compiled on its own.
vov_test_batch(vov_tests
  vivirovar/average_test.cpp
  vivirovar/benchmark_test.cpp
  vivirovar/common_driver_test.cpp
  vivirovar/history_op_test.cpp
  vivirovar/internal_image_dump_test.cpp)
vov_test_batch(vov_tests
  vivirovar/config_node_test.cpp
  vivirovar/zorraw_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/common_test.cpp
  vivirovar/hdrimerge/raw/align_images_plane_motion_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/merge_test.cpp
  vivirovar/hdrimerge/nonraw/motion_transform_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/raster_distribution_test.cpp
  vivirovar/hdrimerge/raw/blend_test.cpp)
vov_test_batch(vov_tests
  vivirovar/io/crafted_files_test.cpp
  vivirovar/io/format_drivers_test.cpp
  vivirovar/io/output_options_test.cpp
  vivirovar/io/synthetic_dng_test.cpp
  vivirovar/io/LinLogVav/Huffman/decoder_test.cpp
  vivirovar/io/LinLogVav/Huffman/histogram_test.cpp)
vov_test_batch(vov_tests
  vivirovar/io/dump_meta_drivers_test.cpp
  vivirovar/io/tiff_strips_test.cpp
  vivirovar/io/LinLogVav/metalayer_test.cpp)
vov_test_batch(vov_tests
  vivirovar/io/vav_drivers_test.cpp
  vivirovar/io/LinLogVav/Huffman/bitcode_test.cpp)
vov_test_batch(vov_tests
  vivirovar/utils/base64_test.cpp
  vivirovar/utils/byte_cursor_test.cpp
  vivirovar/utils/linalg_test.cpp
  vivirovar/utils/logger_dump_test.cpp)
vov_test_batch(vov_tests
  vivirovar/utils/charconv_test.cpp
  vivirovar/utils/logger_test.cpp)
vov_test_batch(vov_tests
  zuzivu/utils/autobuf_test.cpp
  zuzivu/utils/mformat_test.cpp)
