# The Windows build's own settings: vadrun.exe carries its icon, manifest and
# version information as compiled resources (app/win32/).
enable_language(RC)
