# The shift-and-rotate estimation gives the same bits on any pool size.
vov_add_env_test(ShiftRotateTwoThreads "ShiftRotateEnv.*" "ZUZ_NUM_THREADS=2" "LC_ALL=C.UTF-8")
vov_add_env_test(ShiftRotateEightThreads "ShiftRotateEnv.*" "ZUZ_NUM_THREADS=8" "LC_ALL=C.UTF-8")
