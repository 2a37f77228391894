# Tests that run under a chosen environment, one ctest entry each.

# Parameter texts never follow the user's locale.
vov_add_env_test(ConfigParamsGermanLocale "ConfigParams*:ConfigParamsLocaleEnv.*"
  "LC_ALL=de_DE.UTF-8")

# Swap-file names count from 1 in a fresh process.
vov_add_env_test(SwapExistingNames "SwapEnv.ExistingNamesAreSkippedAndLeftIntact" "LC_ALL=C.UTF-8")
vov_add_env_test(SwapEveryNameTaken "SwapEnv.GivesUpWhenEveryNameIsTaken" "LC_ALL=C.UTF-8")
vov_add_env_test(SwapDefaultFolder "SwapEnv.DefaultFolderIsVarTmp" "LC_ALL=C.UTF-8")

# Pool size from ZUZ_NUM_THREADS, fixed once per process.
vov_add_env_test(ThreadsUnset "ThreadsEnv.UnsetOrZeroMeansAutomatic" "LC_ALL=C.UTF-8")
set_tests_properties(ThreadsUnset PROPERTIES ENVIRONMENT_MODIFICATION "ZUZ_NUM_THREADS=unset:")
vov_add_env_test(ThreadsOne "ThreadsEnv.OneRunsEveryRowOnTheCallingThread"
  "ZUZ_NUM_THREADS=1" "LC_ALL=C.UTF-8")
vov_add_env_test(ThreadsFourAndText "ThreadsEnv.LeadingNumberLimitsThePool"
  "ZUZ_NUM_THREADS=4 abc" "LC_ALL=C.UTF-8")
vov_add_env_test(ThreadsZero "ThreadsEnv.UnsetOrZeroMeansAutomatic"
  "ZUZ_NUM_THREADS=0" "LC_ALL=C.UTF-8")
