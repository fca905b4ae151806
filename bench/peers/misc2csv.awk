# What a user would write by hand: every | becomes "," and the line is quoted.
{ sub(/\r$/, ""); gsub(/\|/, "\",\""); printf "\"%s\"\r\n", $0 }
