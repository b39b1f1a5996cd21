-- wrk: guest logins with the device fields the game sends.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "store=play&p=Linux%20desktop&l=en&w=1024&h=768&dpi=96&v=10&app=slots"
