# Tests that run under a chosen environment, one ctest entry each.

# Parameter texts never follow the user's locale.
vov_add_env_test(ConfigParamsGermanLocale "ConfigParams*:ConfigParamsLocaleEnv.*"
  "LC_ALL=de_DE.UTF-8")

# File names that the locale cannot encode are refused.
vov_add_env_test(FileNamesCLocale "ZorFileNamesEnv.*" "LC_ALL=C")
