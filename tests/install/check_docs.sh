#!/usr/bin/env bash
# The man page and the bash completion against the tool's own --help: every command and every
# option that --help names must be in both, so they cannot drift apart; the desktop file must
# pass desktop-file-validate. Usage: check_docs.sh NIMBREL SOURCE_DIR
set -u
tool=$1
source=$2
man="$source/packaging/nimbrel.1"
completion="$source/packaging/nimbrel.bash-completion"
status=0

commands=$("$tool" --help | sed -n '/^commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p; s/^  \([a-z][a-z]*\)$/\1/p')
[ -n "$commands" ] || { echo "no commands found in nimbrel --help"; exit 1; }
for command in $commands; do
    grep -q "^\.B nimbrel $command\b" "$man" || { echo "nimbrel.1: no synopsis of '$command'"; status=1; }
    grep -q "^\.B $command$" "$man" || { echo "nimbrel.1: '$command' is not described under COMMANDS"; status=1; }
    grep -q "\b$command)" "$completion" || { echo "completion: no options for '$command'"; status=1; }
    # The command's own section of the man page, with the project options where it takes them;
    # the command's line of the completion, with the project options expanded.
    section=$(awk -v c="$command" '/^\.SS /{on = ($2 == c || $0 ~ /Project options/ && index($0, c))} on' "$man")
    line=$(grep -E "^ +$command\) options=" "$completion")
    case $line in *'$project'*) line="$line $(grep -E '^ +local project=' "$completion")" ;; esac
    options=$("$tool" "$command" --help | grep -oE '(^|[[ ,(|])--?[a-z][a-z-]*' | sed 's/^[[ ,(|]//' | sort -u)
    for option in $options; do
        case $option in --help|-h) continue ;; esac
        # In roff every '-' is written '\-'; the option must end there (--frame is not --frames).
        roff=${option//-/\\\\-}
        grep -qE -- "${roff}([^a-z\\\\]|$)" <<<"$section" || { echo "nimbrel.1: '$command $option' is missing from its section"; status=1; }
        grep -qE -- "[ \"]$option([ \"]|$)" <<<"$line" || { echo "completion: '$command $option' is missing"; status=1; }
    done
done
for code in 0 1 2; do
    grep -q "^\.B $code$" "$man" || { echo "nimbrel.1: exit status $code is not described"; status=1; }
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$source/packaging/nimbrel.desktop" || status=1
else
    echo "desktop-file-validate is missing (install desktop-file-utils)"; status=1
fi
bash -n "$completion" || status=1
[ $status -eq 0 ] && echo "docs: the man page and the completion name every command and option of --help"
exit $status
