# Sourced by the analysis scripts: writes to $1 a settings file for
# `orvel-check store import` that ticks every topic and filter option, the
# most work the analysis can do.
write_ticked_settings() {
    {
        echo "REGEDIT4"
        echo
        echo "[HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Topics]"
        for item in "Adult/Erotic" "Electronics/Hardware/Software/Internet" "Health/Diets" \
            "Junk/Scams/Phony Proposals" "Money/Business/Credit/Finance" \
            "Promotions/Bargains/Travelling" "I can't read non-Latin characters" \
            "I don't allow my email address in any email subject" \
            "I don't receive email from my postmaster" "I don't send email to myself" \
            "I don't subscribe to mailing lists" "Please ask me when you don't know" \
            "Please mark suspicious e-mail for deletion"; do
            echo "\"$item\"=dword:00000001"
        done
    } > "$1"
}
