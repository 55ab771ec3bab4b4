# A fresh Wine prefix for one run, made as a Windows user's machine would
# be: 64-bit, no Mono or Gecko, and fonts standing in for Windows' own
# (Liberation Sans for Arial, WenQuanYi Micro Hei for the CJK faces Qt looks
# for). Source it with `work` set to a scratch folder; it exports WINEPREFIX
# and defines `wine_user_dir`, the prefix's folder of the user's profile.

export WINEPREFIX=$work/wine-prefix
export WINEARCH=win64
export WINEDEBUG=-all
# Neither the .NET runtime nor the HTML engine is needed, and offering to
# download them would stop the run.
export WINEDLLOVERRIDES="mscoree=;mshtml="
wine wineboot --init >/dev/null 2>&1
fonts='HKCU\Software\Wine\Fonts\Replacements'
for face in Arial; do
    wine reg add "$fonts" /v "$face" /d "Liberation Sans" /f >/dev/null 2>&1
done
for face in "Microsoft YaHei" "Microsoft YaHei UI" SimSun "MS Gothic" "Yu Gothic" "Malgun Gothic"; do
    wine reg add "$fonts" /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
wineserver -w
# One server for the whole run, so that each program starts quickly. The
# first program started also starts Wine's services, which stay for the
# whole run and keep what that program was given as its output: a no-op
# starts them here, with no output to hold, so that no test's output pipe
# stays open after its program has ended.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

wine_user_dir() { echo "$WINEPREFIX/drive_c/users/$(id -un)"; }
