# The library's test files compiled in batches (see cmake/build_speed.cmake):
# each line is one batch of vov_tests, compiled as one file.
#
# Files share a batch only where that cannot change what any of them means:
# they state the same using-directives (which in a batch reach the files that
# follow), and none of them defines at namespace scope, in an unnamed
# namespace or not, a function, variable, type, alias or macro whose name
# appears anywhere in another file of its batch (so no call can reach
# another file's helper, and no helper can hide a name another file takes
# from the library or the standard library). Keep that true when a helper is
# added to a batched file, or move the file out of its batch. A test file
# that is in no batch is compiled on its own.
vov_test_batch(vov_tests
  vivirovar/average_test.cpp
  vivirovar/benchmark_test.cpp
  vivirovar/common_driver_test.cpp
  vivirovar/history_op_test.cpp
  vivirovar/internal_image_dump_test.cpp)
vov_test_batch(vov_tests
  vivirovar/bitmap_image_test.cpp
  vivirovar/generic_meta_test.cpp
  vivirovar/meta_collection_test.cpp)
vov_test_batch(vov_tests
  vivirovar/color_converter_test.cpp
  vivirovar/colorspace_icc_test.cpp
  vivirovar/colorspace_test.cpp
  vivirovar/init_test.cpp)
vov_test_batch(vov_tests
  vivirovar/config_node_test.cpp
  vivirovar/zorraw_test.cpp)
vov_test_batch(vov_tests
  vivirovar/internal_image_test.cpp
  vivirovar/meta_messages_test.cpp)
vov_test_batch(vov_tests
  vivirovar/output_fingerprints_test.cpp
  vivirovar/task_controller_test.cpp
  vivirovar/zorerror_test.cpp)
vov_test_batch(vov_tests
  vivirovar/cmss/bradford_lcms_test.cpp
  vivirovar/cmss/bradford_test.cpp
  vivirovar/cmss/create_transform_icc_lcms_test.cpp
  vivirovar/cmss/icc_profile_decoders_test.cpp
  vivirovar/cmss/tags_selector_test.cpp)
vov_test_batch(vov_tests
  vivirovar/cmss/cmss_messages_test.cpp
  vivirovar/cmss/icc_profile_lcms_test.cpp)
vov_test_batch(vov_tests
  vivirovar/cmss/create_transform_test.cpp
  vivirovar/cmss/elem_matrix3_test.cpp
  vivirovar/cmss/elem_simple_test.cpp)
vov_test_batch(vov_tests
  vivirovar/cmss/folding_test.cpp
  vivirovar/cmss/transform_test.cpp)
vov_test_batch(vov_tests
  vivirovar/cmss/icc_convertors_test.cpp
  vivirovar/cmss/icc_profile_test.cpp)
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
  vivirovar/io/LinLogVav/svrx_helper_test.cpp
  vivirovar/io/LinLogVav/svrx_image_test.cpp)
vov_test_batch(vov_tests
  vivirovar/utils/base64_test.cpp
  vivirovar/utils/byte_cursor_test.cpp
  vivirovar/utils/linalg_test.cpp
  vivirovar/utils/logger_dump_test.cpp)
vov_test_batch(vov_tests
  vivirovar/utils/charconv_test.cpp
  vivirovar/utils/logger_test.cpp)
vov_test_batch(vov_tests
  vivirovar/utils/gamut_picture_test.cpp
  vivirovar/utils/locus_test.cpp)
vov_test_batch(vov_tests
  zuzivu/utils/autobuf_test.cpp
  zuzivu/utils/mformat_test.cpp)
