# ONNX Runtime (C API) as scripts/setup.sh laid it out: library and headers.
set(_ort "${TALVINKO_DEPS_DIR}/onnxruntime")
if(NOT EXISTS "${_ort}/lib/libonnxruntime.so.1" OR NOT EXISTS "${_ort}/include/onnxruntime_c_api.h")
  message(FATAL_ERROR "ONNX Runtime missing in ${_ort}: run scripts/setup.sh first")
endif()
add_library(talvinko::onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(talvinko::onnxruntime PROPERTIES
  IMPORTED_LOCATION "${_ort}/lib/libonnxruntime.so.1"
  IMPORTED_SONAME "libonnxruntime.so.1")
target_include_directories(talvinko::onnxruntime SYSTEM INTERFACE "${_ort}/include")
set(TALVINKO_SILERO_MODEL "${TALVINKO_DEPS_DIR}/models/silero_vad_v5.onnx" CACHE INTERNAL "Silero v5 voice model")
# Shipped beside the library: the licences of the code inside it.
set(TALVINKO_ONNXRUNTIME_NOTICES "${_ort}/ThirdPartyNotices.txt" CACHE INTERNAL "ONNX Runtime's third-party notices")
