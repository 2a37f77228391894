# The library's test files compiled in batches (see cmake/build_speed.cmake):
# each call names one batch of vov_tests, compiled as one file, the files in
# the program's source order (zuzivu/ before vivirovar/, each by path).
#
# Files share a batch only where that cannot change what any of them means:
# none of them defines at namespace scope, in an unnamed namespace or not, a
# function, variable, type, alias or macro whose name appears anywhere in
# another file of its batch or in the test headers that file includes (so no
# call can reach another file's helper, and no helper can hide a name another
# file takes from the library or the standard library); and a namespace-scope
# using-directive, which reaches everything after it in the batch, is stated
# only where every later file of the batch states it too and includes no
# header that the earlier files or the precompiled headers have not already
# included (so the directive reaches no code it did not reach before). Keep
# that true when a batched file gains a helper, an include or a
# using-directive, or move the file out of its batch. A test file in no batch
# is compiled on its own.
#
# The colour management's tests (object library vov_tests_cmss, part of
# vov_tests) are batched by the same rule; their precompiled headers count as
# included before every file. A file that includes lcms2 (directly or through
# support/lcms.h) is followed in its batch only by files that name none of
# lcms2's macros.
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
  vivirovar/config_params_test.cpp
  vivirovar/generic_meta_test.cpp
  vivirovar/meta_collection_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/common_test.cpp
  vivirovar/hdrimerge/raw/align_images_plane_motion_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/merge_test.cpp
  vivirovar/hdrimerge/nonraw/motion_transform_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/nonraw/merge_test.cpp
  vivirovar/hdrimerge/nonraw/merge_tiff_test.cpp
  vivirovar/init_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/nonraw/motion_shift_rotate_test.cpp
  vivirovar/hdrimerge/raw/merge_test.cpp
  vivirovar/intl/gettext_test.cpp
  vivirovar/io/LinLogVav/Huffman/bitistream_test.cpp
  vivirovar/iobase/basic_types_test.cpp)
vov_test_batch(vov_tests
  vivirovar/hdrimerge/raster_distribution_test.cpp
  vivirovar/hdrimerge/raw/blend_test.cpp)
vov_test_batch(vov_tests
  vivirovar/io/LinLogVav/Huffman/codelength_test.cpp
  vivirovar/iobase/bitreader_test.cpp)
vov_test_batch(vov_tests
  vivirovar/io/LinLogVav/ivrx_decompressor_test.cpp
  vivirovar/io/LinLogVav/svrx_helper_test.cpp
  vivirovar/io/LinLogVav/svrx_image_test.cpp)
vov_test_batch(vov_tests
  vivirovar/io/LinLogVav/svrx_decompressor_test.cpp
  vivirovar/io/bmp_drivers_test.cpp)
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
  vivirovar/io/vav_layout_test.cpp
  vivirovar/meta/meta_adapter_test.cpp)
vov_test_batch(vov_tests
  vivirovar/iobase/orientation_test.cpp
  vivirovar/iobase/output_driver_test.cpp)
vov_test_batch(vov_tests
  vivirovar/iobase/thumbnail_image_test.cpp
  vivirovar/iobase/tiff_libtiff_test.cpp)
vov_test_batch(vov_tests
  vivirovar/output_fingerprints_test.cpp
  vivirovar/zorerror_test.cpp)
vov_test_batch(vov_tests
  vivirovar/transform/bleaching_test.cpp
  vivirovar/transform/chroma_hue_test.cpp
  vivirovar/transform/color_correction_test.cpp
  vivirovar/transform/colour_operations_test.cpp
  vivirovar/transform/contrast_test.cpp
  vivirovar/transform/geometry_transform_test.cpp
  vivirovar/transform/grid_test.cpp
  vivirovar/transform/keypoints_test.cpp)
vov_test_batch(vov_tests
  vivirovar/transform/gamut_test.cpp
  vivirovar/transform/geometry_test.cpp
  vivirovar/transformbase/transform_mask_test.cpp)
vov_test_batch(vov_tests
  vivirovar/transform/noise_test.cpp
  vivirovar/transform/pipette_test.cpp
  vivirovar/transform/white_balance_test.cpp
  vivirovar/transformbase/transform_driver_test.cpp
  vivirovar/transformbase/transform_registry_test.cpp
  vivirovar/utils/gamut_picture_test.cpp
  vivirovar/utils/locus_test.cpp)
vov_test_batch(vov_tests
  vivirovar/transform/tone_local_test.cpp
  vivirovar/utils/swap_test.cpp)
vov_test_batch(vov_tests
  vivirovar/utils/base64_test.cpp
  vivirovar/utils/byte_cursor_test.cpp
  vivirovar/utils/linalg_test.cpp
  vivirovar/utils/logger_dump_test.cpp)
vov_test_batch(vov_tests
  vivirovar/utils/charconv_test.cpp
  vivirovar/utils/logger_test.cpp)
vov_test_batch(vov_tests
  zuzivu/channel_test.cpp
  zuzivu/threads_test.cpp)
vov_test_batch(vov_tests
  zuzivu/utils/autobuf_test.cpp
  zuzivu/utils/mformat_test.cpp)

# The colour management's tests.
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/bradford_lcms_test.cpp
  vivirovar/cmss/chain_optimizer_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/bradford_test.cpp
  vivirovar/cmss/cms_icc_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/cmss_line_test.cpp
  vivirovar/cmss/cmss_messages_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/create_transform_icc_lcms_test.cpp
  vivirovar/cmss/elem_mdcurves_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/create_transform_icc_test.cpp
  vivirovar/cmss/icc_profile_decoders_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/create_transform_test.cpp
  vivirovar/cmss/elem_mdlut_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/elem_matrix3_test.cpp
  vivirovar/cmss/elem_simple_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/folding_test.cpp
  vivirovar/cmss/transform_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/icc_convertors_test.cpp
  vivirovar/cmss/icc_profile_test.cpp
  vivirovar/cmss/tags_selector_test.cpp)
vov_test_batch(vov_tests_cmss
  vivirovar/cmss/icc_profile_lcms_test.cpp
  vivirovar/cmss/icc_profile_parsers_test.cpp)
