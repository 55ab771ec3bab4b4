# A fresh Wine prefix for one run, made as a Windows user's machine would
# be: 64-bit, no Mono or Gecko, and fonts standing in for Windows' own
# (Liberation Sans for Arial, WenQuanYi Micro Hei for the CJK faces Qt looks
# for). Everything Wine writes stays in the sandbox: the prefix and a home
# folder of its own (HOME and the XDG folders point there, for Wine and for
# whatever else runs after), Wine's menu builder is off (it would write
# desktop entries and icons into ~/.local/share), and the profile's
# Desktop, Documents and the like are folders of the prefix, not links to
# the home folder.
# Source it with `sandbox` set to a folder of the build (made afresh);
# it exports WINEPREFIX and HOME and defines `wine_user_dir`, the prefix's
# folder of the user's profile.

rm -rf "$sandbox"
mkdir -p "$sandbox/home"
export HOME=$sandbox/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export WINEPREFIX=$sandbox/prefix
export WINEARCH=win64
export WINEDEBUG=-all
# Neither the .NET runtime nor the HTML engine is needed, and offering to
# download them would stop the run; the menu builder stays off.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
wine wineboot --init >/dev/null 2>&1
fonts='HKCU\Software\Wine\Fonts\Replacements'
for face in Arial; do
    wine reg add "$fonts" /v "$face" /d "Liberation Sans" /f >/dev/null 2>&1
done
for face in "Microsoft YaHei" "Microsoft YaHei UI" SimSun "MS Gothic" "Yu Gothic" "Malgun Gothic"; do
    wine reg add "$fonts" /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
wineserver -w

wine_user_dir() { echo "$WINEPREFIX/drive_c/users/$(id -un)"; }
# The profile's folders that Wine links to the home folder's, made folders.
for folder in "$(wine_user_dir)"/*; do
    if [[ -L $folder ]]; then
        rm "$folder"
        mkdir "$folder"
    fi
done

# One server for the whole run, so that each program starts quickly. The
# first program started also starts Wine's services, which stay for the
# whole run and keep what that program was given as its output: a no-op
# starts them here, with no output to hold, so that no test's output pipe
# stays open after its program has ended.
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
