# Start-up installs the file logger named by ZUZ_LOG_FILE and greets it.
set(VOV_LOGGER_ENV_DIR ${CMAKE_CURRENT_BINARY_DIR}/logger-env)
file(MAKE_DIRECTORY ${VOV_LOGGER_ENV_DIR})
vov_add_env_test(StartupLogFile "LibraryStartupEnv.GreetsTheLogFileOnEveryStartup"
  "ZUZ_LOG_FILE=${VOV_LOGGER_ENV_DIR}/startup.log" "LC_ALL=C.UTF-8")
set_tests_properties(StartupLogFile PROPERTIES ENVIRONMENT_MODIFICATION "ZUZ_DUMP_DIR=unset:")
vov_add_env_test(StartupDumpDirAlone "LibraryStartupEnv.DumpFolderAloneInstallsNoLogger"
  "ZUZ_DUMP_DIR=${VOV_LOGGER_ENV_DIR}/dumps-alone" "LC_ALL=C.UTF-8")
set_tests_properties(StartupDumpDirAlone PROPERTIES ENVIRONMENT_MODIFICATION "ZUZ_LOG_FILE=unset:")

# With ZUZ_DUMP_DIR the file logger dumps the internal images it logs.
vov_add_env_test(LoggerDumps "LoggerDumpEnv.StartupDumpsAndRestartsNumbering"
  "ZUZ_LOG_FILE=${VOV_LOGGER_ENV_DIR}/dumps.log" "ZUZ_DUMP_DIR=${VOV_LOGGER_ENV_DIR}/dumps"
  "LC_ALL=C.UTF-8")
vov_add_env_test(LoggerDumpFolderMissing "LoggerDumpEnv.UnwritableFolderIsReportedOnce"
  "ZUZ_LOG_FILE=${VOV_LOGGER_ENV_DIR}/missing.log" "ZUZ_DUMP_DIR=${VOV_LOGGER_ENV_DIR}/no/such/folder"
  "LC_ALL=C.UTF-8")
vov_add_env_test(LoggerDumpFolderAlone "LoggerDumpEnv.DumpFolderAloneWritesNothing"
  "ZUZ_DUMP_DIR=${VOV_LOGGER_ENV_DIR}/dumps-alone-images" "LC_ALL=C.UTF-8")
set_tests_properties(LoggerDumpFolderAlone PROPERTIES ENVIRONMENT_MODIFICATION "ZUZ_LOG_FILE=unset:")
