# What a user would write by hand: quote every tab-separated piece.
{ sub(/\r$/, ""); gsub(/\t/, "\",\""); printf "\"%s\"\r\n", $0 }
