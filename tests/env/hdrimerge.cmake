# The shift-and-rotate estimation gives the same bits on any pool size.
vov_add_env_test(ShiftRotateTwoThreads "ShiftRotateEnv.*" "ZUZ_NUM_THREADS=2" "LC_ALL=C.UTF-8")
vov_add_env_test(ShiftRotateEightThreads "ShiftRotateEnv.*" "ZUZ_NUM_THREADS=8" "LC_ALL=C.UTF-8")

# The raw merge gives the same samples whatever the pool size.
vov_add_env_test(HdriRawMergeOneThread "HdriRawMergeThreadsEnv.*" "ZUZ_NUM_THREADS=1" "LC_ALL=C.UTF-8")
vov_add_env_test(HdriRawMergeEightThreads "HdriRawMergeThreadsEnv.*" "ZUZ_NUM_THREADS=8" "LC_ALL=C.UTF-8")

# The merge logs the files and the path it took into ZUZ_LOG_FILE.
set(VOV_HDRIMERGE_ENV_DIR ${CMAKE_CURRENT_BINARY_DIR}/hdrimerge-env)
file(MAKE_DIRECTORY ${VOV_HDRIMERGE_ENV_DIR})
vov_add_env_test(HdriMergeLog "HdriMergeLogEnv.*" "ZUZ_LOG_FILE=${VOV_HDRIMERGE_ENV_DIR}/merge.log" "LC_ALL=C.UTF-8")
set_tests_properties(HdriMergeLog PROPERTIES ENVIRONMENT_MODIFICATION "ZUZ_DUMP_DIR=unset:")
