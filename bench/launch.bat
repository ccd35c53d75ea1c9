@echo off
start "" /wait "%~dp0jre\bin\javaw.exe" -cp "%~dp0lib\*" qv.molvex.qv.zavodesktop.Launcher
