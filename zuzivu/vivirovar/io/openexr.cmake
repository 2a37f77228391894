# The OpenEXR drivers read and write through OpenEXR's RGBA interface.
find_package(OpenEXR 3 REQUIRED)
vov_driver(exr SOURCES OpenEXR_input.cpp OpenEXR_output.cpp OpenEXR_errors.cpp LIBRARIES OpenEXR::OpenEXR)
