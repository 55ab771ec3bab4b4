# The bench texts, built in the folder $data from Debian 12's fortunes
# packages (script/bootstrap bench installs them): sets `english` and
# `others` to the paths of the two texts, each repeated to at least 16 MiB,
# and `read_once` (with `read_once_order`) to the texts read once as they
# come: the English files, the German, Russian and Chinese ones, and all the
# other scripts. Source it with `data` set; script/bench measures on these
# texts and script/windows renders them on both systems.

# The texts, from Debian 12's fortunes packages (script/bootstrap bench
# installs them). Every file is named, so that what else is installed in the
# same folders never changes the text.
fortunes=/usr/share/games/fortunes
# The English files in the order the script has always read them (sorted by
# name): where no other fortunes package is installed, the same text as ever.
# fortunes, literature and riddles come with fortunes-min, the rest with
# fortunes.
english_files=(
    art computers cookie debian definitions disclaimer drugs education ethnic food fortunes goedel humorists
    kids knghtbrd law linux linuxcookie literature love magic medicine men-women miscellaneous news paradoxum
    people perl pets platitudes politics pratchett riddles science songs-poems sports startrek tao
    translate-me wisdom work zippy
)
# fortunes-bg, fortunes-cs (Czech and Slovak), fortunes-de, fortunes-ru: every
# file of their folders; fortunes-zh: its three files.
other_folders=(bg cs de ru)
other_files=(chinese song100 tang300)

# once NAME FILE...: the files in turn, once: a text as it comes.
once() {
    local name=$1; shift
    for file in "$@"; do
        if [[ ! -f $file ]]; then
            echo "bench: $file is missing (its fortunes package is not installed?)" >&2
            exit 1
        fi
    done
    cat "$@" >"$data/$name-once.txt"
    echo "$data/$name-once.txt"
}

# corpus NAME FILE...: the files in turn, repeated to at least 16 MiB.
corpus() {
    local name=$1; shift
    local one text=$data/$name.txt
    one=$(once "$name" "$@")
    : >"$text"
    while (( $(stat -c %s "$text") < 16 * 1024 * 1024 )); do cat "$one" >>"$text"; done
    echo "$text"
}

# folder_files FOLDER: the fortunes files of a folder, by name.
folder_files() { find "$fortunes/$1" -maxdepth 1 -type f ! -name '*.dat' ! -name '*.u8' | LC_ALL=C sort; }
mapfile -t other_paths < <(
    for folder in "${other_folders[@]}"; do folder_files "$folder"; done
    for file in "${other_files[@]}"; do echo "$fortunes/$file"; done
)
english=$(corpus english "${english_files[@]/#/$fortunes/}")
others=$(corpus others "${other_paths[@]}")
# The texts read once, as they come: the English files, and the German,
# Russian and Chinese ones on their own beside all of the other scripts.
mapfile -t german_paths < <(folder_files de)
mapfile -t russian_paths < <(folder_files ru)
declare -A read_once=(
    [English]=$data/english-once.txt
    [German]=$(once german "${german_paths[@]}")
    [Russian]=$(once russian "${russian_paths[@]}")
    [Chinese]=$(once chinese "${other_files[@]/#/$fortunes/}")
    [others]=$data/others-once.txt
)
read_once_order=(English German Russian Chinese others)
