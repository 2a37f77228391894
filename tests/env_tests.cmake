# Tests that run under a chosen environment, one ctest entry each.

# Parameter texts never follow the user's locale.
vov_add_env_test(ConfigParamsGermanLocale "ConfigParams*:ConfigParamsLocaleEnv.*"
  "LC_ALL=de_DE.UTF-8")

# Swap-file names count from 1 in a fresh process.
vov_add_env_test(SwapExistingNames "SwapEnv.ExistingNamesAreSkippedAndLeftIntact" "LC_ALL=C.UTF-8")
vov_add_env_test(SwapEveryNameTaken "SwapEnv.GivesUpWhenEveryNameIsTaken" "LC_ALL=C.UTF-8")
vov_add_env_test(SwapDefaultFolder "SwapEnv.DefaultFolderIsVarTmp" "LC_ALL=C.UTF-8")
