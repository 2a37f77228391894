# File names that the locale cannot encode are refused.
vov_add_env_test(FileNamesCLocale "ZorFileNamesEnv.*" "LC_ALL=C")
