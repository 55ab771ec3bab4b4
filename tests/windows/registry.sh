# The registry of a Wine prefix, read and written exactly: values as the
# registry holds them, whatever their length, characters and type. Source
# it with WINEPREFIX and `work` (a scratch folder) set; needs python3.
#
#   reg_value KEY NAME        prints "TYPE DATA" (REG_SZ, REG_EXPAND_SZ,
#                             REG_DWORD as a decimal number), or "absent"
#   user_path                 the user's PATH (HKCU\Environment\Path), so
#   set_user_path TYPE TEXT   TYPE REG_EXPAND_SZ or REG_SZ
#   unset_user_path
#   long_user_path            prints a PATH of 3,000 characters and more,
#                             with spaces, non-ASCII letters, a %VARIABLE%
#                             and an empty entry

# reg query writes through the console's code page, which loses characters;
# reg export writes UTF-16, with the data of an expandable string in hex.
reg_value() {
    rm -f "$work/export.reg"
    wine reg export "$1" "$work/export.reg" /y >/dev/null 2>&1 || { echo absent; return; }
    python3 - "$work/export.reg" "$2" <<'PYTHON'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read().replace("\\\n  ", "")
# The key's own values, before any subkey's.
text = text.split("\n\n[")[1]
name = '"' + sys.argv[2].replace("\\", "\\\\").replace('"', '\\"') + '"='
for line in text.splitlines():
    if not line.lower().startswith(name.lower()):
        continue
    data = line[len(name):]
    if data.startswith('"'):
        print("REG_SZ", re.sub(r'\\(.)', r'\1', data[1:-1]))
    elif data.startswith("hex(2):"):
        print("REG_EXPAND_SZ", bytes.fromhex(data[7:].replace(",", "")).decode("utf-16-le").rstrip("\0"))
    elif data.startswith("dword:"):
        print("REG_DWORD", int(data[6:], 16))
    else:
        print("OTHER", data)
    break
else:
    print("absent")
PYTHON
}

user_path() { reg_value 'HKCU\Environment' Path; }

set_user_path() {
    # Arguments reach Wine's reg as UTF-16, converted from the locale's UTF-8.
    LC_ALL=C.UTF-8 wine reg add 'HKCU\Environment' /v Path /t "$1" /d "$2" /f >/dev/null 2>&1
}

unset_user_path() {
    wine reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1 || true
}

long_user_path() {
    local path='%USERPROFILE%\AppData\Local\Microsoft\WindowsApps' n=0
    while ((${#path} < 3000)); do
        path+=";C:\\Program Files\\Outil n° $n\\bin;D:\\Werkzeuge für Übersetzer\\Stufe $n;E:\\工具 $n"
        ((n == 5)) && path+=';'
        ((n += 1))
    done
    echo "$path"
}
