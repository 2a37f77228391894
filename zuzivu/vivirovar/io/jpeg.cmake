# The JPEG drivers decode and encode through libjpeg (libjpeg-turbo's IJG
# interface).
find_package(JPEG REQUIRED)
vov_driver(jpeg
  SOURCES jpeg_common.cpp Jpeg_input.cpp Jpeg_output.cpp
  LIBRARIES JPEG::JPEG)
