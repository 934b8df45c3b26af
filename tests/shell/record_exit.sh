#!/usr/bin/env bash
# record_exit.sh STATUS_FILE PROGRAM [ARG...]: runs PROGRAM and writes its exit
# status to STATUS_FILE once it has ended. For a program that a launcher
# starts (gio launch), whose exit status the test cannot wait for itself.
status_file=${1:?usage: record_exit.sh STATUS_FILE PROGRAM [ARG...]}
shift
status=0
"$@" || status=$?
echo "$status" >"$status_file.part"
mv "$status_file.part" "$status_file"
exit "$status"
